#include "GeneradorInterfaz.h"

#include "GeneradorInterfazEscritor.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

const QString SMsgGenerandoInterfaz = QStringLiteral("Generando Interfaz Contable...");
const QString SufijoIncompleto = QStringLiteral(".incompleto");
const QString SCondicionEmpresa = QStringLiteral(" AND (COD_EMPR = :P_COD_EMPR)");

namespace {

// The grouped query's fields, found once per run instead of by name on every row.
struct TCamposAgrupados {
    explicit TCamposAgrupados(TDataSet& q)
        : TIP_CONT(q.FieldByName(QStringLiteral("TIP_CONT"))),
          CCO_RELA(q.FieldByName(QStringLiteral("CCO_RELA"))),
          COD_CUEN(q.FieldByName(QStringLiteral("COD_CUEN"))),
          SUB_CUE1(q.FieldByName(QStringLiteral("SUB_CUE1"))),
          COD_TREL(q.FieldByName(QStringLiteral("COD_TREL"))),
          FEC_PROC(q.FieldByName(QStringLiteral("FEC_PROC"))),
          COD_CONC(q.FieldByName(QStringLiteral("COD_CONC"))),
          COD_IPRO(q.FieldByName(QStringLiteral("COD_IPRO"))),
          OBS_ERVA(q.FieldByName(QStringLiteral("OBS_ERVA"))),
          NRO_DOCU(q.FieldByName(QStringLiteral("NRO_DOCU"))),
          COD_CCOS(q.FieldByName(QStringLiteral("COD_CCOS"))),
          CAM_RELA(q.FieldByName(QStringLiteral("CAM_RELA"))),
          NAT_TRAN(q.FieldByName(QStringLiteral("NAT_TRAN"))),
          VAL_TRAN(q.FieldByName(QStringLiteral("VAL_TRAN")))
    {
    }

    // Reads the current row into `f`, reusing its strings' buffers from the row before.
    void Leer(interfaz::TFilaAgrupada& f) const
    {
        TIP_CONT->ReadString(f.TIP_CONT);
        CCO_RELA->ReadString(f.CCO_RELA);
        COD_CUEN->ReadString(f.COD_CUEN);
        SUB_CUE1->ReadString(f.SUB_CUE1);
        COD_TREL->ReadString(f.COD_TREL);
        f.FEC_PROC = FEC_PROC->AsDateTime();
        COD_CONC->ReadString(f.COD_CONC);
        COD_IPRO->ReadString(f.COD_IPRO);
        OBS_ERVA->ReadString(f.OBS_ERVA);
        NRO_DOCU->ReadString(f.NRO_DOCU);
        COD_CCOS->ReadString(f.COD_CCOS);
        CAM_RELA->ReadString(f.CAM_RELA);
        NAT_TRAN->ReadString(f.NAT_TRAN);
        f.VAL_TRAN = VAL_TRAN->AsFloat();
    }

    TField *TIP_CONT, *CCO_RELA, *COD_CUEN, *SUB_CUE1, *COD_TREL, *FEC_PROC, *COD_CONC, *COD_IPRO,
        *OBS_ERVA, *NRO_DOCU, *COD_CCOS, *CAM_RELA, *NAT_TRAN, *VAL_TRAN;
};

QString MensajeOmitida(const interfaz::TFilaAgrupada& f)
{
    return QStringLiteral("Registro omitido: tipo de documento '%1' desconocido (cuenta %2, "
                          "documento %3).")
        .arg(f.TIP_CONT, f.COD_CUEN, f.NRO_DOCU);
}

QString MensajeDatoErroneo(const interfaz::TFilaAgrupada& f, const QString& motivo)
{
    return QStringLiteral("Registro omitido: %1 (cuenta %2, documento %3).")
        .arg(motivo, f.COD_CUEN, f.NRO_DOCU);
}

bool Es16Bits(qint64 v)
{
    return v >= std::numeric_limits<std::int16_t>::min()
           && v <= std::numeric_limits<std::int16_t>::max();
}

// A code of the row as a 16-bit value; empty (with the reason) when it would wrap into
// another code's name.
std::optional<std::int16_t> Codigo16(const TField* campo, const char* nombre, QString& motivo)
{
    const qint64 v = campo->AsLargeInt();
    if (campo->IsNull() || !Es16Bits(v)) {
        motivo = QStringLiteral("%1 %2 fuera del rango de 16 bits")
                     .arg(QLatin1String(nombre), campo->IsNull() ? QStringLiteral("nulo")
                                                                 : QString::number(v));
        return std::nullopt;
    }
    return static_cast<std::int16_t>(v);
}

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

// The error of a failed run with what became of the files added; the type stays.
[[noreturn]] void RelanzarConNota(std::exception_ptr error, const QString& nota)
{
    try {
        std::rethrow_exception(error);
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(e.Message() + nota);
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + nota);
    } catch (const EInOutError& e) {
        throw EInOutError(e.Message() + nota);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(e.Message() + nota);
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
    if (!Es16Bits(codigoEmpresa))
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

QString TGeneradorInterfaz::Nombre(TRemoteDataSet* qry, const char* parametro, int codigo,
                                   const char* campo, QHash<int, QString>& cache)
{
    const auto hit = cache.constFind(codigo);
    if (hit != cache.constEnd())
        return *hit;
    qry->Close();
    qry->ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(codigoEmpresa_);
    qry->ParamByName(QLatin1String(parametro)).SetAsSmallInt(codigo);
    qry->Open();
    const QString nombre =
        qry->IsEmpty() ? QString() : qry->FieldByName(QLatin1String(campo))->AsString();
    cache.insert(codigo, nombre);
    return nombre;
}

namespace {

struct TCodigosFila {
    std::int16_t Conc = 0, Ipro = 0, Ccos = 0, Tnom = 0;
};

// Why the row cannot be written as it stands (codes that would wrap into another code's name,
// an amount that is not a number or does not fit its field); empty when it can.
QString Revisar(const TCamposAgrupados& c, const interfaz::TFilaAgrupada& f,
                const QString& textoValor, TCodigosFila& k)
{
    QString motivo;
    const auto conc = Codigo16(c.COD_CONC, "COD_CONC", motivo);
    const auto ipro = conc ? Codigo16(c.COD_IPRO, "COD_IPRO", motivo) : std::nullopt;
    const auto ccos = ipro ? Codigo16(c.COD_CCOS, "COD_CCOS", motivo) : std::nullopt;
    if (!ccos)
        return motivo;
    if (c.VAL_TRAN->IsNull() || !std::isfinite(f.VAL_TRAN))
        return QStringLiteral("VAL_TRAN nulo o no finito (%1)").arg(c.VAL_TRAN->AsString());
    if (!interfaz::ValorCabe(textoValor))
        return QStringLiteral("el valor %1 no cabe en los %2 caracteres de su campo")
            .arg(textoValor)
            .arg(interfaz::AnchoValor);
    const int tnom = StrToInt(f.CAM_RELA);   // not a number: a conversion error, as ever
    if (!Es16Bits(tnom))
        return QStringLiteral("CAM_RELA %1 fuera del rango de 16 bits").arg(f.CAM_RELA.trimmed());
    k = {*conc, *ipro, *ccos, static_cast<std::int16_t>(tnom)};
    return {};
}

}  // namespace

void TGeneradorInterfaz::GenerarFilas(IInfoProceso& info, TTextFileWriter& salida,
                                      TResultadoInterfaz& r)
{
    // Lines are built and written on a second thread; the lines of the rows handled before an
    // error still reach the file.
    TEscritorDiferido escritor(salida, codigoEmpresa_, settings_);
    try {
        RecorrerFilas(info, escritor, salida.Page(), r);
    } catch (...) {
        try {
            escritor.Terminar();
        } catch (const Exception&) {
            // the error of the rows is the one to report
        }
        throw;
    }
    escritor.Terminar();
}

void TGeneradorInterfaz::RecorrerFilas(IInfoProceso& info, TEscritorDiferido& escritor,
                                       TTextFileWriter::CodePage pagina, TResultadoInterfaz& r)
{
    TDataSet& q = *dtm_.QryNmIbraxAgru;
    const TCamposAgrupados campos(q);
    interfaz::TContadorLineas contador;
    interfaz::TLimpieza limpieza(pagina);
    QHash<int, QString> conceptos, procesos, centros, nominas;
    TCodigosFila k;

    q.First();
    while (!q.Eof() && info.ContinuarProceso()) {
        // Read straight into the writer's next slot, whose texts keep their buffers.
        TLineaPendiente& l = escritor.Siguiente();
        interfaz::TFilaAgrupada& f = l.Fila;
        campos.Leer(f);
        limpieza.Fila(f);
        info.EmpleadoActual(0, f.COD_CUEN);
        const auto codigo = interfaz::CodigoDocumento(f.TIP_CONT, codigoEmpresa_,
                                                      campos.COD_IPRO->AsInteger(), f.OBS_ERVA);
        l.Valor = interfaz::TextoValor(f.VAL_TRAN, f.NAT_TRAN, settings_);
        const QString motivo = codigo ? Revisar(campos, f, l.Valor, k) : QString();
        if (!codigo || !motivo.isEmpty()) {
            // Such a row would otherwise carry the code of the row before it, or another
            // code's names, or a wrong amount.
            ++r.Omitidas;
            info.UltimoError(codigo ? MensajeDatoErroneo(f, motivo) : MensajeOmitida(f));
        } else {
            interfaz::TNombresLinea& n = l.Nombres;
            try {
                n.NOM_CONC = Nombre(dtm_.QryNmConce, "P_COD_CONC", k.Conc, "NOM_CONC", conceptos);
                n.NOM_IPRO = Nombre(dtm_.QryNmNcipr, "P_COD_IPRO", k.Ipro, "NOM_IPRO", procesos);
                n.NOM_CCOS = Nombre(dtm_.QryGnCcost, "P_COD_CCOS", k.Ccos, "NOM_CCOS", centros);
                n.NOM_TNOM = Nombre(dtm_.QryNmTnomi, "P_COD_TNOM", k.Tnom, "NOM_TNOM", nominas);
            } catch (const EAbort&) {
                break;   // a stop request that reached a lookup: the row is not written
            }
            limpieza.Nombres(n);
            l.Codigo = *codigo;
            l.Numero = contador.Siguiente(*codigo);
            TTotalesCodigo& t = r.PorCodigo[*codigo];
            ++t.Lineas;
            (f.NAT_TRAN == QLatin1String("D") ? t.Debitos : t.Creditos) += f.VAL_TRAN;
            ++r.Lineas;
            escritor.Agregar();
        }
        q.Next();
        info.EmpleadoActualTerminado();
    }
    r.Detenido = !q.Eof();
    r.ValoresConControl = limpieza.ConControl;
    r.ValoresConTerminador = limpieza.ConTerminador;
    r.ValoresFueraDePagina = limpieza.FueraDeLaPagina;
}

TResultadoInterfaz TGeneradorInterfaz::Generar(
    const QString& archivo, const QString& codePage,
    const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo)
{
    // The lines go to "<file>.incompleto" first: a finished or stopped run then replaces the
    // target with it in one rename; a failed one leaves the target alone and the lines so far
    // beside it.
    const QString parcial = archivo + SufijoIncompleto;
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
        if (!error)
            Reemplazar(parcial, archivo);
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
