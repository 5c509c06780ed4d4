#include "GeneradorInterfaz.h"

#include "TuberiaLineas.h"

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

    // Reads row `fila` into `f`, reusing its strings' buffers from the row before. Only reads
    // the dataset: worker threads call it for rows of their own.
    void Leer(int fila, interfaz::TFilaAgrupada& f) const
    {
        TIP_CONT->ReadStringAt(fila, f.TIP_CONT);
        CCO_RELA->ReadStringAt(fila, f.CCO_RELA);
        COD_CUEN->ReadStringAt(fila, f.COD_CUEN);
        SUB_CUE1->ReadStringAt(fila, f.SUB_CUE1);
        COD_TREL->ReadStringAt(fila, f.COD_TREL);
        f.FEC_PROC = FEC_PROC->AsDateTimeAt(fila);
        COD_CONC->ReadStringAt(fila, f.COD_CONC);
        COD_IPRO->ReadStringAt(fila, f.COD_IPRO);
        OBS_ERVA->ReadStringAt(fila, f.OBS_ERVA);
        NRO_DOCU->ReadStringAt(fila, f.NRO_DOCU);
        COD_CCOS->ReadStringAt(fila, f.COD_CCOS);
        CAM_RELA->ReadStringAt(fila, f.CAM_RELA);
        NAT_TRAN->ReadStringAt(fila, f.NAT_TRAN);
        f.VAL_TRAN = VAL_TRAN->AsFloatAt(fila);
    }

    // The texts the checks and the numbering read, and the bytes of those the line writes,
    // for a row whose written texts are all plain ASCII (nearly every row): the line is then
    // built from the bytes. False, with the slot half read, for any other row.
    bool LeerAscii(int fila, TLineaPendiente& l) const
    {
        interfaz::TFilaBytes& b = l.Bytes;
        for (auto [campo, vista] : {std::pair{CCO_RELA, &b.CCO_RELA}, std::pair{COD_CUEN, &b.COD_CUEN},
                                    std::pair{SUB_CUE1, &b.SUB_CUE1}, std::pair{COD_TREL, &b.COD_TREL},
                                    std::pair{OBS_ERVA, &b.OBS_ERVA}, std::pair{NRO_DOCU, &b.NRO_DOCU},
                                    std::pair{CAM_RELA, &b.CAM_RELA}})
            if (!campo->Utf8At(fila, *vista) || !interfaz::EsAsciiLimpio(*vista))
                return false;
        interfaz::TFilaAgrupada& f = l.Fila;
        COD_CCOS->ReadStringAt(fila, f.COD_CCOS);
        if (!interfaz::EsAsciiLimpio(f.COD_CCOS))
            return false;
        l.BytesCcos.resize(f.COD_CCOS.size());
        std::transform(f.COD_CCOS.cbegin(), f.COD_CCOS.cend(), l.BytesCcos.begin(),
                       [](QChar c) { return static_cast<char>(c.unicode()); });
        b.COD_CCOS = l.BytesCcos;
        TIP_CONT->ReadStringAt(fila, f.TIP_CONT);
        COD_CUEN->ReadStringAt(fila, f.COD_CUEN);
        OBS_ERVA->ReadStringAt(fila, f.OBS_ERVA);
        CAM_RELA->ReadStringAt(fila, f.CAM_RELA);
        NAT_TRAN->ReadStringAt(fila, f.NAT_TRAN);
        f.FEC_PROC = FEC_PROC->AsDateTimeAt(fila);
        f.VAL_TRAN = VAL_TRAN->AsFloatAt(fila);
        for (QByteArrayView v : {b.CCO_RELA, b.COD_CUEN, b.SUB_CUE1, b.COD_TREL, b.OBS_ERVA,
                                 b.NRO_DOCU, b.CAM_RELA})
            l.Limpieza.ContarAscii(v);
        return true;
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
std::optional<std::int16_t> Codigo16(const TField* campo, int fila, const char* nombre,
                                     QString& motivo)
{
    const qint64 v = campo->AsLargeIntAt(fila);
    const bool nulo = campo->IsNullAt(fila);
    if (nulo || !Es16Bits(v)) {
        motivo = QStringLiteral("%1 %2 fuera del rango de 16 bits")
                     .arg(QLatin1String(nombre), nulo ? QStringLiteral("nulo") : QString::number(v));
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

const TGeneradorInterfaz::TNombreLimpio& TGeneradorInterfaz::Nombre(
    TRemoteDataSet* qry, const char* parametro, int codigo, const char* campo,
    TTextFileWriter::CodePage pagina, TNombres& cache)
{
    const auto hit = cache.find(codigo);
    if (hit != cache.end())
        return hit->second;
    qry->Close();
    qry->ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(codigoEmpresa_);
    qry->ParamByName(QLatin1String(parametro)).SetAsSmallInt(codigo);
    qry->Open();
    // Cleaned once: every line with this name counts what the cleaning found.
    TNombreLimpio nombre{
        qry->IsEmpty() ? QString() : qry->FieldByName(QLatin1String(campo))->AsString(),
        interfaz::TLimpieza(pagina)};
    nombre.Limpieza.Contar(nombre.Texto);
    nombre.Ascii = interfaz::EsAsciiLimpio(nombre.Texto);
    if (nombre.Ascii)
        nombre.Bytes = nombre.Texto.toLatin1();
    return cache.emplace(codigo, std::move(nombre)).first->second;
}

namespace {

// Why the row cannot be written as it stands (codes that would wrap into another code's name,
// an amount that is not a number or does not fit its field); empty when it can. The codes go
// into the slot.
QString Revisar(const TCamposAgrupados& c, int fila, TLineaPendiente& l)
{
    const interfaz::TFilaAgrupada& f = l.Fila;
    QString motivo;
    const auto conc = Codigo16(c.COD_CONC, fila, "COD_CONC", motivo);
    const auto ipro = conc ? Codigo16(c.COD_IPRO, fila, "COD_IPRO", motivo) : std::nullopt;
    const auto ccos = ipro ? Codigo16(c.COD_CCOS, fila, "COD_CCOS", motivo) : std::nullopt;
    if (!ccos)
        return motivo;
    if (c.VAL_TRAN->IsNullAt(fila) || !std::isfinite(f.VAL_TRAN))
        return QStringLiteral("VAL_TRAN nulo o no finito (%1)").arg(c.VAL_TRAN->AsStringAt(fila));
    if (!interfaz::ValorCabe(l.Valor))
        return QStringLiteral("el valor %1 no cabe en los %2 caracteres de su campo")
            .arg(l.Valor)
            .arg(interfaz::AnchoValor);
    const int tnom = StrToInt(f.CAM_RELA);   // not a number: a conversion error, as ever
    if (!Es16Bits(tnom))
        return QStringLiteral("CAM_RELA %1 fuera del rango de 16 bits").arg(f.CAM_RELA.trimmed());
    l.CodConc = *conc;
    l.CodIpro = *ipro;
    l.CodCcos = *ccos;
    l.CodTnom = static_cast<std::int16_t>(tnom);
    return {};
}

}  // namespace

void TGeneradorInterfaz::GenerarFilas(IInfoProceso& info, TTextFileWriter& salida,
                                      TResultadoInterfaz& r)
{
    TDataSet& q = *dtm_.QryNmIbraxAgru;
    const TCamposAgrupados campos(q);
    const TTextFileWriter::CodePage pagina = salida.Page();
    TTuberiaLineas tuberia(salida);
    std::vector<interfaz::TConstructorLinea> constructores(
        static_cast<size_t>(tuberia.Trabajadores()),
        interfaz::TConstructorLinea(codigoEmpresa_, settings_));
    interfaz::TContadorLineas contador;
    interfaz::TLimpieza limpieza(pagina);
    TNombres conceptos, procesos, centros, nominas;
    QString codigoAnterior;
    TTotalesCodigo* totales = nullptr;   // of codigoAnterior; QMap's values stay put
    std::int32_t* ultimoNumero = nullptr;   // of codigoAnterior
    // The names by code without hashing (the lookups' cache entries stay put).
    std::vector<const TNombreLimpio*> atajos(4 * 65536, nullptr);

    TTuberiaLineas::TEtapas etapas;
    // On the workers: everything a row needs that does not depend on the rows before it.
    etapas.Leer = [&](int fila, TLineaPendiente& l) {
        interfaz::TFilaAgrupada& f = l.Fila;
        l.Registro = fila;
        l.Limpieza = interfaz::TLimpieza(pagina);
        l.Completa = !campos.LeerAscii(fila, l);
        if (l.Completa) {
            l.Limpieza = interfaz::TLimpieza(pagina);
            campos.Leer(fila, f);
            l.Limpieza.Fila(f);
        }
        const auto codigo = interfaz::CodigoDocumento(f.TIP_CONT, codigoEmpresa_,
                                                      campos.COD_IPRO->AsIntegerAt(fila), f.OBS_ERVA);
        l.Valor = interfaz::TextoValor(f.VAL_TRAN, f.NAT_TRAN, settings_);
        l.Codigo = codigo.value_or(QString());
        const QString motivo = codigo ? Revisar(campos, fila, l) : QString();
        if (!codigo || !motivo.isEmpty()) {
            // Such a row would otherwise carry another code's names or a wrong amount. Its
            // message names texts a half read row does not hold.
            if (!l.Completa) {
                campos.Leer(fila, f);   // plain ASCII: nothing to clean
                l.Completa = true;
            }
            l.Omision = codigo ? MensajeDatoErroneo(f, motivo) : MensajeOmitida(f);
        } else {
            l.Omision.clear();
        }
    };
    // On this thread, row by row: the progress, the lookups, the numbers and the totals.
    etapas.Numerar = [&](TLineaPendiente& l) {
        if (!info.ContinuarProceso())
            return TTuberiaLineas::TDestino::Detener;
        const interfaz::TFilaAgrupada& f = l.Fila;
        limpieza.Sumar(l.Limpieza);
        info.EmpleadoActual(0, f.COD_CUEN);
        if (!l.Omision.isEmpty()) {
            ++r.Omitidas;
            info.UltimoError(l.Omision);
            info.EmpleadoActualTerminado();
            return TTuberiaLineas::TDestino::Omitida;
        }
        interfaz::TNombresVista& n = l.Nombres;
        interfaz::TNombresBytes& nb = l.NombresBytes;
        interfaz::TLimpieza deNombres;
        bool ascii = true;
        try {
            for (auto [nombre, bytes, qry, parametro, codigo, campo, cache, atajo] :
                 {std::tuple{&n.NOM_CONC, &nb.NOM_CONC, dtm_.QryNmConce, "P_COD_CONC", l.CodConc, "NOM_CONC", &conceptos, &atajos[0]},
                  std::tuple{&n.NOM_IPRO, &nb.NOM_IPRO, dtm_.QryNmNcipr, "P_COD_IPRO", l.CodIpro, "NOM_IPRO", &procesos, &atajos[65536]},
                  std::tuple{&n.NOM_CCOS, &nb.NOM_CCOS, dtm_.QryGnCcost, "P_COD_CCOS", l.CodCcos, "NOM_CCOS", &centros, &atajos[2 * 65536]},
                  std::tuple{&n.NOM_TNOM, &nb.NOM_TNOM, dtm_.QryNmTnomi, "P_COD_TNOM", l.CodTnom, "NOM_TNOM", &nominas, &atajos[3 * 65536]}}) {
                const TNombreLimpio*& visto = atajo[codigo + 32768];
                if (!visto)
                    visto = &Nombre(qry, parametro, codigo, campo, pagina, *cache);
                const TNombreLimpio& limpio = *visto;
                *nombre = limpio.Texto;
                *bytes = limpio.Bytes;
                ascii = ascii && limpio.Ascii;
                deNombres.Sumar(limpio.Limpieza);
            }
        } catch (const EAbort&) {
            return TTuberiaLineas::TDestino::Detener;   // a stop request that reached a lookup
        }
        limpieza.Sumar(deNombres);
        l.NombresAscii = ascii;
        // Rows come sorted by document type, so the code nearly always is the row before's.
        if (!totales || l.Codigo != codigoAnterior) {
            codigoAnterior = l.Codigo;
            totales = &r.PorCodigo[l.Codigo];
            ultimoNumero = &contador.Ultimo(l.Codigo);
        }
        l.Numero = ++*ultimoNumero;
        TTotalesCodigo& t = *totales;
        ++t.Lineas;
        (f.NAT_TRAN == QLatin1String("D") ? t.Debitos : t.Creditos) += f.VAL_TRAN;
        ++r.Lineas;
        info.EmpleadoActualTerminado();
        return TTuberiaLineas::TDestino::Linea;
    };
    etapas.Construir = [&](TLineaPendiente& l, int trabajador, QByteArray& bytes) {
        interfaz::TConstructorLinea& c = constructores[static_cast<size_t>(trabajador)];
        if (!l.Completa && l.NombresAscii &&
            c.LineaAscii(l.Bytes, l.Fila.FEC_PROC, l.Codigo, l.Numero, l.NombresBytes, l.Valor,
                         bytes))
            return;
        if (!l.Completa)
            campos.Leer(l.Registro, l.Fila);   // plain ASCII: nothing to clean
        TTextFileWriter::EncodeLine(bytes, c.Linea(l.Fila, l.Codigo, l.Numero, l.Nombres, l.Valor),
                                    pagina);
    };

    const int filas = q.RecordCount();
    r.Detenido = tuberia.Ejecutar(filas, etapas) < filas;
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
