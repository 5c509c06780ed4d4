// SPDX-License-Identifier: Apache-2.0
// TLectorGrupos: a grouped row's digest with its document code (32 bytes): the SHA-256 of the
// code and the row's fourteen grouped values (each value with its length, Null apart from empty,
// the date to the millisecond, the amount to 15 significant digits, so a sum added up in another
// order is the same amount). Reads the grouped query's fields, found once; safe on several
// threads while the dataset shows the same rows.
//
// THuellaGrupos: the fingerprint of the grouped rows a run writes. The generator hands it each
// written line's digest and document code in the order the file numbers them; the run's
// fingerprint is the SHA-256 of the rows' digests in file order, and each code's the same over
// its own rows. The digests are folded on a thread of its own while the lines go on; the groups
// a record keeps go to a temporary file past a megabyte (EInOutError when it fails). Calcular
// gives the fingerprints once (the object is then spent). Diferencias compares two records of
// one range code by code. One thread.
#pragma once

#include "RegistroCorrida.h"

#include "interface/ObservadorInterfaz.h"

#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <memory>
#include <utility>
#include <vector>

class TDataSet;
class TField;

class TLectorGrupos {
public:
    explicit TLectorGrupos(TDataSet& agrupado);
    QByteArray Digesto(int registro, const QString& codigo) const;
    void Digesto(int registro, const QString& codigo, TDigestoFila& digesto) const;

private:
    std::array<TField*, 14> campos_{};
};

class THuellaGrupos {
public:
    THuellaGrupos();
    ~THuellaGrupos();
    void Linea(const QString& codigo, QByteArrayView digesto);
    int Cantidad() const { return lineas_; }
    // The fingerprints and each code's groups into `r`: r.Huella, and Huella and Grupos of the
    // codes in r.Codigos (codes missing there are added with their lines).
    void Calcular(TRegistroCorrida& r);

private:
    struct TCodigo;
    struct TTanda {   // digests not yet folded, and each one's index into codigos_
        QByteArray Digestos;
        std::vector<int> Codigos;
    };
    void Plegar();

    QStringList codigos_;
    std::vector<std::unique_ptr<TCodigo>> porCodigo_;   // as codigos_
    std::unique_ptr<TCodigo> total_;
    std::shared_ptr<TArchivoTemporal> archivo_;   // the codes' groups past GruposEnMemoria
    TTanda tanda_;
    std::future<void> plegando_;   // the tanda before, folding
    int ultimo_ = -1;              // the code of the line before
    int lineas_ = 0;
};

// The digest of one grouped row with its code (32 bytes).
QByteArray DigestoGrupo(TDataSet& agrupado, int registro, const QString& codigo);

struct TDiferenciaCodigo {
    QString Codigo;
    int Grupos = 0;      // groups changed, added or gone
    int LineasAntes = 0;
    int LineasAhora = 0;
};

// The codes whose fingerprint differs between the recorded run and the same range now, in the
// recorded codes' order and then the new ones. A code whose groups are the same but come in
// another order counts 0 groups: only its numbering changed.
std::vector<TDiferenciaCodigo> Diferencias(const TRegistroCorrida& antes,
                                           const TRegistroCorrida& ahora);
