#include "GeneradorInterfaz.h"

#include "FilasInterfaz.h"
#include "TuberiaLineas.h"

#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

const QString SMsgGenerandoInterfaz = QStringLiteral("Generando Interfaz Contable...");
const QString SufijoIncompleto = QStringLiteral(".incompleto");
const QString SCondicionEmpresa = QStringLiteral(" AND (COD_EMPR = :P_COD_EMPR)");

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

// Puts the finished file in place of the target in one rename, with the target's permissions.
void Reemplazar(const QString& desde, const QString& hacia)
{
    if (QFile::exists(hacia))
        QFile::setPermissions(desde, QFile::permissions(hacia));
    if (std::rename(QFile::encodeName(desde).constData(), QFile::encodeName(hacia).constData()) != 0)
        throw EInOutError(QStringLiteral("No se pudo reemplazar %1: %2")
                              .arg(hacia, QString::fromLocal8Bit(std::strerror(errno))));
}

// The file the run replaces: a link is followed, so that the link stays and the file it names
// gets the lines. Something there that is not a regular file (a folder, a device) is refused
// before the run rather than at its end.
QString Destino(const QString& archivo)
{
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
    q.Open();
    return q.RecordCount();
}

void TGeneradorInterfaz::GenerarFilas(IInfoProceso& info, TTextFileWriter& salida,
                                      TResultadoInterfaz& r)
{
    TTuberiaLineas tuberia(salida);
    TFilasInterfaz filas(dtm_, codigoEmpresa_, settings_, salida.Page(), tuberia.Trabajadores());
    filas.Observador = observador_;
    const int total = dtm_.QryNmIbraxAgru->RecordCount();
    r.Detenido = tuberia.Ejecutar(total, filas.Etapas(info, r)) < total;
    filas.Conteos(r);
}

TResultadoInterfaz TGeneradorInterfaz::Generar(
    const QString& archivo, const QString& codePage,
    const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo)
{
    // The lines go to "<file>.incompleto" first: a finished or stopped run then replaces the
    // target with it in one rename; a failed one leaves the target alone and the lines so far
    // beside it.
    const QString destino = Destino(archivo);
    const QString parcial = ArchivoParcial(archivo);
    TTextFileWriter salida(parcial, codePage);
    const std::unique_ptr<IInfoProceso> info = crearInfo();
    info->Inicializar(dtm_.QryNmIbraxAgru->RecordCount(), true);
    info->MensajeDelProceso(SMsgGenerandoInterfaz);

    TResultadoInterfaz r;
    std::exception_ptr error;
    try {
        GenerarFilas(*info, salida, r);
    } catch (...) {
        error = std::current_exception();
    }
    bool escrito = false;
    try {
        salida.Commit();
        escrito = true;
        if (!error) {
            if (observador_) observador_->Escrito(parcial, destino, r);
            Reemplazar(parcial, destino);
            if (observador_) observador_->Reemplazado(destino);
        }
    } catch (...) {
        if (!error)
            error = std::current_exception();
        else
            escrito = false;
    }
    info->Finalizar();
    if (error && escrito && QFile::exists(parcial))
        RelanzarConNota(error, QStringLiteral(" Las líneas generadas hasta el error quedaron en "
                                              "%1; el archivo %2 no se tocó.")
                                   .arg(parcial, archivo));
    if (error)
        RelanzarConNota(error, QStringLiteral(" El archivo %1 no se tocó.").arg(archivo));
    return r;
}
