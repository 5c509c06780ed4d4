// SPDX-License-Identifier: Apache-2.0
#include "GeneradorInterfaz.h"

#include "FilasInterfaz.h"
#include "TuberiaLineas.h"

#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

#include <sys/stat.h>
#include <unistd.h>

const QString SMsgGenerandoInterfaz = QStringLiteral("Generando Interfaz Contable...");
const QString SufijoIncompleto = QStringLiteral(".incompleto");
const QString SCondicionEmpresa = QStringLiteral(" AND (COD_EMPR = :P_COD_EMPR)");

const QString SalidaEstandar = QStringLiteral("-");

bool EsFlujo(const QString& archivo)
{
    if (archivo == SalidaEstandar) return true;
    struct stat st {};
    return ::stat(QFile::encodeName(archivo).constData(), &st) == 0
           && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

namespace {

// The run's range and company on a query of the movements; the company only where the text
// asks for it.
void PonerParametros(TRemoteDataSet& q, TDateTime fecInic, TDateTime fecFina, std::int16_t empresa)
{
    q.ParamByName(QStringLiteral("P_FEC_INIC")).SetAsDateTime(fecInic);
    q.ParamByName(QStringLiteral("P_FEC_FINA")).SetAsDateTime(fecFina);
    if (TParam* p = q.Params().FindParam(QStringLiteral("P_COD_EMPR"))) {
        p->SetDataType(ftSmallint);
        p->SetAsSmallInt(empresa);
    }
}

// The file the run replaces: a link is followed, so that the link stays and the file it names
// gets the lines. A pipe or a character device gets them as a stream, as it is named; anything
// else there that is not a regular file (a folder, a socket) is refused before the run rather
// than at its end.
QString Destino(const QString& archivo)
{
    if (EsFlujo(archivo)) return archivo;
    const QFileInfo info(archivo);
    QString destino = archivo;
    if (info.isSymLink())
        destino = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QFileInfo final(destino);
    if (final.exists() && !final.isFile())
        throw EInOutError(QStringLiteral("No se puede crear el archivo %1: no es un archivo "
                                         "regular")
                              .arg(archivo));
    return destino;
}

// Only SQLite keeps a text in a numeric column, and only where the table (or a view in its
// place) lacks the schema's check: a query of one row says whether the amounts need a look.
bool ImportesPuedenSerTextos(TRemoteConnection* conexion)
{
    TRemoteDataSet q;
    q.SetProviderName(QStringLiteral("DtsPTemporal"));
    q.SetRemoteServer(conexion);
    q.SetCommandText(QStringLiteral(
        "SELECT 0{IF SQLITE} + (SELECT COUNT(*) FROM sqlite_master WHERE name = 'NM_NCMOV' AND "
        "type IN ('table', 'view') AND sql NOT LIKE '%typeof(VAL_TRAN)%'){fi} AS N"
        "{IF ORA} FROM DUAL{fi}"));
    q.Open();
    return q.FieldByName(QStringLiteral("N"))->AsInteger() > 0;
}

// The range's movements whose amount is no number. SUM reads a text as 0 or as its leading
// digits ('12,50' as 12), so the grouped rows cannot show them. Elsewhere a NaN gives a NaN sum,
// which the row's own checks refuse.
TImportesNoNumericos ImportesNoNumericos(TRemoteDataSet& agrupado, const QString& filtro,
                                         TDateTime fecInic, TDateTime fecFina, std::int16_t empresa)
{
    TImportesNoNumericos malos;
    if (!filtro.startsWith(QLatin1String("WHERE"))
        || !ImportesPuedenSerTextos(agrupado.RemoteServer()))
        return malos;
    TRemoteDataSet q;
    q.SetProviderName(QStringLiteral("DtsPTemporal"));
    q.SetRemoteServer(agrupado.RemoteServer());
    q.SetCommandText(QStringLiteral("SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, "
                                    "FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, "
                                    "CAM_RELA, NAT_TRAN, CAST(VAL_TRAN AS VARCHAR(40)) AS TXT_VALO "
                                    "FROM NM_NCMOV WHERE (")
                     + filtro.mid(5)
                     + QStringLiteral("\n) AND NOT (VAL_TRAN BETWEEN -1E308 AND 1E308)"));
    PonerParametros(q, fecInic, fecFina, empresa);
    q.Open();
    const TClaveGrupo clave(q);
    const TField* valor = q.FieldByName(QStringLiteral("TXT_VALO"));
    for (int fila = 0; fila < q.RecordCount(); ++fila)
        malos.emplace(clave.De(fila), valor->AsStringAt(fila));
    return malos;
}

}  // namespace

QString ArchivoParcial(const QString& archivo)
{
    return Destino(archivo) + SufijoIncompleto;
}

namespace {

// The error of a failed run with what became of the files added; the type stays.
// A stop is no error and goes on as it is.
[[noreturn]] void RelanzarConNota(std::exception_ptr error, const QString& nota)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        RelanzarConTexto({}, nota);
    }
}

}  // namespace

TGeneradorInterfaz::TGeneradorInterfaz(TDtmNmIbrax& dtm, std::int32_t codigoEmpresa,
                                       const TFormatSettings& settings)
    : dtm_(dtm), codigoEmpresa_(codigoEmpresa), settings_(settings)
{
}

std::int16_t EmpresaDeSesion(std::int32_t codigoEmpresa)
{
    if (!interfaz::Es16Bits(codigoEmpresa))
        throw EConvertError(QStringLiteral("Código de empresa fuera de rango (-32768 a 32767): %1")
                                .arg(codigoEmpresa));
    return static_cast<std::int16_t>(codigoEmpresa);
}

void PrepararQryNmIbrax(TRemoteDataSet& qry, TDateTime fecInic, TDateTime fecFina,
                        std::int32_t codigoEmpresa)
{
    const std::int16_t empresa = EmpresaDeSesion(codigoEmpresa);
    // The first of the text's two blank lines carries the company; a text that no longer has
    // that line (changed by someone) is left as it is.
    QStringList lineas = qry.SQL().Lines();
    const int linea = 5;
    if (lineas.size() > linea && lineas[linea] != SCondicionEmpresa
        && lineas[linea].trimmed().isEmpty()) {
        lineas[linea] = SCondicionEmpresa;
        qry.SQL().Assign(lineas);
    }
    PonerParametros(qry, fecInic, fecFina, empresa);
}

int TGeneradorInterfaz::AbrirAgrupado(const QString& textoMovimientos, TDateTime fecInic,
                                      TDateTime fecFina)
{
    const std::int16_t empresa = EmpresaDeSesion(codigoEmpresa_);
    TRemoteDataSet& q = *dtm_.QryNmIbraxAgru;
    q.Close();
    q.SetCommandText(interfaz::TextoAgrupado(interfaz::ExtraerFiltro(textoMovimientos)));
    PonerParametros(q, fecInic, fecFina, empresa);
    // A year's rows are never held whole: the lines walk them a block at a time.
    q.OpenInBlocks();
    importes_ = ImportesNoNumericos(q, interfaz::ExtraerFiltro(textoMovimientos), fecInic, fecFina,
                                    empresa);
    return q.TotalRecordCount();
}

void TGeneradorInterfaz::GenerarFilas(IInfoProceso& info, TTextFileWriter& salida,
                                      TResultadoInterfaz& r)
{
    TTuberiaLineas tuberia(salida);
    TFilasInterfaz filas(dtm_, codigoEmpresa_, settings_, salida.Page(), tuberia.Trabajadores(),
                         importes_);
    filas.Observador = observador_;
    const TTuberiaLineas::TEtapas etapas = filas.Etapas(info, r);
    TRemoteDataSet& q = *dtm_.QryNmIbraxAgru;
    q.RewindBlocks();
    do {
        const int bloque = q.RecordCount();
        r.Detenido = tuberia.Ejecutar(bloque, etapas) < bloque;
        if (r.Detenido) break;
        filas.BloqueNuevo();
    } while (q.NextBlock());
    filas.Conteos(r);
}

namespace {

std::unique_ptr<TTextFileWriter> AbrirSalida(const QString& archivo, const QString& codePage)
{
    if (archivo == SalidaEstandar)
        return std::make_unique<TTextFileWriter>(TTextFileWriter::Stream{STDOUT_FILENO},
                                                 QStringLiteral("la salida estándar"), codePage);
    const QString destino = Destino(archivo);
    return std::make_unique<TTextFileWriter>(destino, codePage, destino + SufijoIncompleto);
}

// What became of the files after a failed run, for its message.
QString NotaArchivos(const TTextFileWriter& salida, const QString& archivo)
{
    if (salida.IsStream())
        return QStringLiteral(" Las líneas generadas hasta el error ya se escribieron en %1.")
            .arg(salida.FileName());
    if (salida.Replaced())
        return QStringLiteral(" El archivo %1 ya tiene las líneas nuevas.").arg(archivo);
    if (salida.AtPartial())
        return QStringLiteral(" Las líneas generadas hasta el error quedaron en %1%2; el archivo "
                              "%3 no se tocó.")
            .arg(salida.PartialName(),
                 salida.PartialWasThere()
                     ? QStringLiteral(" (en lugar del que dejó una corrida anterior)")
                     : QString(),
                 archivo);
    return QStringLiteral(" El archivo %1 no se tocó.").arg(archivo);
}

}  // namespace

TResultadoInterfaz TGeneradorInterfaz::Generar(
    const QString& archivo, const QString& codePage,
    const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo)
{
    // The lines stream into a file of their own: a finished run then replaces the target with
    // it in one rename; a failed or stopped one leaves the target alone and the lines so far in
    // "<file>.incompleto" beside it.
    const std::unique_ptr<TTextFileWriter> salida = AbrirSalida(archivo, codePage);
    const std::unique_ptr<IInfoProceso> info = crearInfo();
    info->Inicializar(dtm_.QryNmIbraxAgru->TotalRecordCount(), true);
    info->MensajeDelProceso(SMsgGenerandoInterfaz);

    TResultadoInterfaz r;
    if (salida->PartialWasThere()) r.ParcialAnterior = salida->PartialName();
    std::exception_ptr error;
    try {
        GenerarFilas(*info, *salida, r);
    } catch (...) {
        error = std::current_exception();
    }
    try {
        if (error || r.Detenido) {
            salida->KeepPartial();
        } else {
            if (observador_) observador_->Escrito(salida->ReadBackPath(), salida->FileName(), r);
            salida->Commit();
            if (observador_ && salida->Replaced()) observador_->Reemplazado(salida->FileName());
        }
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    info->Finalizar();
    if (error)
        RelanzarConNota(error, NotaArchivos(*salida, archivo));
    if (r.Detenido && salida->AtPartial()) r.Parcial = salida->PartialName();
    return r;
}
