// SPDX-License-Identifier: Apache-2.0
// Political division names: locally from the module's four cached datasets (LocalQuerys), or
// from the application server's method "DiviPol".
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"

namespace {

const QString NoExiste = QStringLiteral("NO EXISTE");

// A dataset that is already open keeps its current connection and rows, so pConexion matters only
// on the call that opens it.
void AbrirSiCerrado(TRemoteDataSet* pDataset, TRemoteConnection* pConexion)
{
    if (pDataset->Active()) return;
    pDataset->SetRemoteServer(pConexion);
    pDataset->SetProviderName(QStringLiteral("DtsPTemporal"));
    pDataset->Open();
}

// For several key fields, pStCampos separates them with semicolons and pVrValores holds their
// values in the same order. A miss gives the NoExiste text, not an error.
QString NombreEncontrado(TRemoteDataSet* pDataset, const QString& pStCampos,
                         const Variant& pVrValores, const char* pStCampoNombre)
{
    if (!pDataset->Locate(pStCampos, pVrValores)) return NoExiste;
    return pDataset->FieldByName(QString::fromLatin1(pStCampoNombre))->AsString();
}

}  // namespace

void TDtmGnLibre::LocalQuerys(TRemoteConnection* DComConnection, const Variant& Pais,
                              const Variant& Dpto, const Variant& Mpio, const Variant& Loca,
                              QString& NomPais, QString& NomDpto, QString& NomMpio,
                              QString& NomLoca)
{
    for (TRemoteDataSet* ds : {QryPais, QryDpto, QryMpio, QryLoca})
        AbrirSiCerrado(ds, DComConnection);

    NomPais = NombreEncontrado(QryPais, QStringLiteral("cod_pais"), Pais, "nom_pais");
    // Each level is searched by its full path of codes, parents first. The department's name also
    // comes from the field nom_mpio.
    NomDpto = NombreEncontrado(QryDpto, QStringLiteral("cod_pais;cod_dpto"),
                               VarArrayOf({Pais, Dpto}), "nom_mpio");
    NomMpio = NombreEncontrado(QryMpio, QStringLiteral("cod_pais;cod_dpto;cod_mpio"),
                               VarArrayOf({Pais, Dpto, Mpio}), "nom_mpio");
    // Cleared first so that a null locality, or a 0 that is not found, returns empty text and not
    // the caller's old value.
    NomLoca.clear();
    if (Loca.isNull()) return;
    if (QryLoca->Locate(QStringLiteral("cod_pais;cod_dpto;cod_mpio;cod_loca"),
                        VarArrayOf({Pais, Dpto, Mpio, Loca})))
        NomLoca = QryLoca->FieldByName(QStringLiteral("nom_mpio"))->AsString();
    else if (!Variant::Equals(Loca, Variant(0)))  // locality 0 not found: no locality
        NomLoca = NoExiste;
}

void TDtmGnLibre::DiviPol(TRemoteConnection* pDcomCnction, TDataSet* pDataset,
                          const QVector<Variant>& pVrCodigos, const QStringList& pStCampos)
{
    if (!pDcomCnction || !pDataset)
        throw Exception(QStringLiteral("DiviPol: falta la conexión o el dataset"));
    // Nulls travel as 0, which keeps every code at its position: 57, null, 3 is sent as 57, 0, 3.
    QVector<Variant> codigos;
    codigos.reserve(pVrCodigos.size());
    for (const Variant& c : pVrCodigos) codigos << (c.isNull() ? Variant(0) : c);
    // Slot 0 carries the codes; after the call, slot 1 is read for the names and slot 2 for the
    // error text.
    QVector<Variant> args{Variant::fromArray(codigos), Variant::fromArray({}), Variant(QString())};
    const int estado = pDcomCnction->CallMethod(QStringLiteral("DiviPol"), args);
    // Thrown before the loop below, so a failed call leaves the dataset's fields untouched.
    if (estado != 0) throw Exception(VarToStr(args.value(2)));
    const Variant& resultado = args.value(1);
    // Field i takes result i, so pStCampos must follow the order of the results. Edit and post are
    // left to the caller.
    for (qsizetype i = 0; i < pStCampos.size(); ++i)
        pDataset->FieldByName(pStCampos[i])->SetAsString(VarToStr(resultado.element(i)));
}
