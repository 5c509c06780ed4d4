// SPDX-License-Identifier: Apache-2.0
#include "FilasInterfaz.h"

#include "platform/Exceptions.h"
#include "platform/Paralelo.h"
#include "platform/SysUtils.h"
#include "suite/data/ConsultasAnticipadas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>

// The grouped query's fields, found once per run instead of by name on every row.
struct TFilasInterfaz::TCampos {
    explicit TCampos(TDataSet& q)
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
        b.COD_CCOS = interfaz::Latin1(f.COD_CCOS, l.BytesCcos);
        TIP_CONT->ReadStringAt(fila, f.TIP_CONT);
        // Read above, as the field gives them; assigned into the buffers the slot's texts have.
        f.COD_CUEN = QLatin1String(b.COD_CUEN);
        f.OBS_ERVA = QLatin1String(b.OBS_ERVA);
        f.CAM_RELA = QLatin1String(b.CAM_RELA);
        NAT_TRAN->ReadStringAt(fila, f.NAT_TRAN);
        f.FEC_PROC = FEC_PROC->AsDateTimeAt(fila);
        f.VAL_TRAN = VAL_TRAN->AsFloatAt(fila);
        for (QByteArrayView v : {b.CCO_RELA, b.COD_CUEN, b.SUB_CUE1, b.COD_TREL, b.OBS_ERVA,
                                 b.NRO_DOCU, b.CAM_RELA})
            l.Limpieza.ContarAscii(v);
        return true;
    }

    // Why the row cannot be written as it stands; empty when it can (its codes then in `l`).
    QString Revisar(int fila, TLineaPendiente& l) const;

    TField *TIP_CONT, *CCO_RELA, *COD_CUEN, *SUB_CUE1, *COD_TREL, *FEC_PROC, *COD_CONC, *COD_IPRO,
        *OBS_ERVA, *NRO_DOCU, *COD_CCOS, *CAM_RELA, *NAT_TRAN, *VAL_TRAN;
};

namespace {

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

// A whole number of the row; empty when the column holds something else there (a text where
// the table lacks its type).
std::optional<qint64> EnteroAt(const TField* campo, int fila)
{
    try {
        return campo->AsLargeIntAt(fila);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// A code of the row as a 16-bit value; empty (with the reason) when it is no number or would
// wrap into another code's name.
std::optional<std::int16_t> Codigo16(const TField* campo, int fila, const char* nombre,
                                     QString& motivo)
{
    const std::optional<qint64> v = EnteroAt(campo, fila);
    if (!v) {
        motivo = QStringLiteral("%1 '%2' no es un número entero")
                     .arg(QLatin1String(nombre), campo->AsStringAt(fila));
        return std::nullopt;
    }
    const bool nulo = campo->IsNullAt(fila);
    if (nulo || !interfaz::Es16Bits(*v)) {
        motivo = QStringLiteral("%1 %2 fuera del rango de 16 bits")
                     .arg(QLatin1String(nombre),
                          nulo ? QStringLiteral("nulo") : QString::number(*v));
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*v);
}

const char* const ColumnasGrupo[] = {"TIP_CONT", "CCO_RELA", "COD_CUEN", "SUB_CUE1", "COD_TREL",
                                     "COD_CONC", "COD_IPRO", "OBS_ERVA", "NRO_DOCU", "COD_CCOS",
                                     "CAM_RELA", "NAT_TRAN"};

}  // namespace

TClaveGrupo::TClaveGrupo(const TDataSet& q) : fecha_(q.FieldByName(QStringLiteral("FEC_PROC")))
{
    for (const char* nombre : ColumnasGrupo)
        textos_.push_back(q.FieldByName(QLatin1String(nombre)));
}

QString TClaveGrupo::De(int fila) const
{
    QString clave = QString::number(fecha_->AsDateTimeAt(fila), 'g', 17);
    for (const TField* campo : textos_)
        clave += QChar(0x1F) + campo->AsStringAt(fila);
    return clave;
}

// Why the row cannot be written as it stands (codes that would wrap into another code's name,
// an amount that is not a number or does not fit its field); empty when it can. The codes go
// into the slot.
QString TFilasInterfaz::TCampos::Revisar(int fila, TLineaPendiente& l) const
{
    const interfaz::TFilaAgrupada& f = l.Fila;
    QString motivo;
    const auto conc = Codigo16(COD_CONC, fila, "COD_CONC", motivo);
    const auto ipro = conc ? Codigo16(COD_IPRO, fila, "COD_IPRO", motivo) : std::nullopt;
    const auto ccos = ipro ? Codigo16(COD_CCOS, fila, "COD_CCOS", motivo) : std::nullopt;
    if (!ccos)
        return motivo;
    if (VAL_TRAN->IsNullAt(fila) || !std::isfinite(f.VAL_TRAN))
        return QStringLiteral("VAL_TRAN nulo o no finito (%1)").arg(VAL_TRAN->AsStringAt(fila));
    if (!interfaz::ValorCabe(l.Valor))
        return QStringLiteral("el valor %1 no cabe en los %2 caracteres de su campo")
            .arg(l.Valor)
            .arg(interfaz::AnchoValor);
    if (l.Valor.contains(QLatin1Char('E')))
        return QStringLiteral("el valor %1 no se puede escribir sin exponente").arg(l.Valor);
    const int tnom = StrToInt(f.CAM_RELA);   // not a number: a conversion error, as ever
    if (!interfaz::Es16Bits(tnom))
        return QStringLiteral("CAM_RELA %1 fuera del rango de 16 bits").arg(f.CAM_RELA.trimmed());
    l.CodConc = *conc;
    l.CodIpro = *ipro;
    l.CodCcos = *ccos;
    l.CodTnom = static_cast<std::int16_t>(tnom);
    return {};
}

TFilasInterfaz::TFilasInterfaz(TDtmNmIbrax& dtm, std::int32_t codigoEmpresa,
                               const TFormatSettings& settings, TTextFileWriter::CodePage pagina,
                               int trabajadores, const TImportesNoNumericos& importes)
    : dtm_(dtm),
      codigoEmpresa_(codigoEmpresa),
      settings_(settings),
      pagina_(pagina),
      campos_(std::make_unique<const TCampos>(*dtm.QryNmIbraxAgru)),
      importes_(importes),
      clave_(importes.empty() ? nullptr : std::make_unique<const TClaveGrupo>(*dtm.QryNmIbraxAgru)),
      constructores_(static_cast<size_t>(trabajadores),
                     interfaz::TConstructorLinea(codigoEmpresa, settings)),
      limpieza_(pagina),
      atajos_(4 * 65536, nullptr)
{
}

TFilasInterfaz::~TFilasInterfaz() = default;

TTuberiaLineas::TEtapas TFilasInterfaz::Etapas(IInfoProceso& info, TResultadoInterfaz& r)
{
    TTuberiaLineas::TEtapas etapas;
    etapas.Leer = [this](int fila, TLineaPendiente& l) { Leer(fila, l); };
    etapas.Numerar = [this, &info, &r](TLineaPendiente& l) { return Numerar(l, info, r); };
    etapas.Construir = [this](TLineaPendiente& l, int trabajador, QByteArray& bytes) {
        Construir(l, trabajador, bytes);
    };
    if (Observador)
        etapas.Escrito = [o = Observador](const QByteArray& bytes) { o->BytesEscritos(bytes); };
    return etapas;
}

void TFilasInterfaz::Conteos(TResultadoInterfaz& r) const
{
    r.ValoresConControl = limpieza_.ConControl;
    r.ValoresConTerminador = limpieza_.ConTerminador;
    r.ValoresFueraDePagina = limpieza_.FueraDeLaPagina;
}

// On a worker: everything a row needs that does not depend on the rows before it.
void TFilasInterfaz::Leer(int fila, TLineaPendiente& l) const
{
    interfaz::TFilaAgrupada& f = l.Fila;
    l.Registro = fila;
    l.Limpieza = interfaz::TLimpieza(pagina_);
    l.Completa = !campos_->LeerAscii(fila, l);
    if (l.Completa) {
        campos_->Leer(fila, f);
        l.Limpieza.Fila(f);
    }
    // A process code that is no number leaves the row out below (Revisar); 0 picks no code here.
    const qint64 ipro = EnteroAt(campos_->COD_IPRO, fila).value_or(0);
    const auto codigo = interfaz::CodigoDocumento(f.TIP_CONT, codigoEmpresa_,
                                                  interfaz::Es16Bits(ipro) ? int(ipro) : 0,
                                                  f.OBS_ERVA);
    l.Valor = interfaz::TextoValor(f.VAL_TRAN, f.NAT_TRAN, settings_);
    l.Debito = f.NAT_TRAN == QLatin1String("D");
    l.Codigo = codigo.value_or(QString());
    l.ClaveCodigo = interfaz::ClaveCodigo(l.Codigo);
    QString motivo = codigo ? campos_->Revisar(fila, l) : QString();
    if (codigo && motivo.isEmpty() && clave_)
        if (const auto malo = importes_.find(clave_->De(fila)); malo != importes_.end())
            motivo = QStringLiteral("VAL_TRAN '%1' no es un número").arg(malo->second);
    if (codigo && motivo.isEmpty()) {
        l.Omision.clear();
        // The watcher's work on the row is done here, beside the others' rows.
        l.ConDigesto = Observador && Observador->Digesto(fila, l.Codigo, l.Digesto);
        return;
    }
    // Such a row would otherwise carry another code's names or a wrong amount. Its message
    // names texts a half read row does not hold.
    if (!l.Completa) {
        campos_->Leer(fila, f);   // plain ASCII: nothing to clean
        l.Completa = true;
    }
    l.Omision = motivo.isEmpty() ? MensajeOmitida(f) : MensajeDatoErroneo(f, motivo);
}

// On the caller's thread, row by row: the progress, the lookups, the numbers and the totals.
TTuberiaLineas::TDestino TFilasInterfaz::Numerar(TLineaPendiente& l, IInfoProceso& info,
                                                 TResultadoInterfaz& r)
{
    if (!info.ContinuarProceso())
        return TTuberiaLineas::TDestino::Detener;
    const interfaz::TFilaAgrupada& f = l.Fila;
    info.EmpleadoActual(0, f.COD_CUEN);
    if (!l.Omision.isEmpty()) {
        ++r.Omitidas;
        info.UltimoError(l.Omision);
        info.EmpleadoActualTerminado();
        return TTuberiaLineas::TDestino::Omitida;
    }
    if (!PonerNombres(l))
        return TTuberiaLineas::TDestino::Detener;
    limpieza_.Sumar(l.Limpieza);   // what the written lines hold, not the rows left out
    TPorCodigo& c = DelCodigo(l, r);
    l.Numero = ++*c.Ultimo;
    ++c.Totales->Lineas;
    (l.Debito ? c.Totales->Debitos : c.Totales->Creditos) += f.VAL_TRAN;
    ++r.Lineas;
    if (Observador) Observador->Linea(l.Codigo, l.ConDigesto ? &l.Digesto : nullptr);
    info.EmpleadoActualTerminado();
    return TTuberiaLineas::TDestino::Linea;
}

TFilasInterfaz::TPorCodigo& TFilasInterfaz::DelCodigo(const TLineaPendiente& l,
                                                      TResultadoInterfaz& r)
{
    Q_ASSERT(l.ClaveCodigo != 0);   // CodigoDocumento gives at most two characters
    const auto hit = porCodigo_.find(l.ClaveCodigo);
    if (hit != porCodigo_.end()) return hit->second;
    const TPorCodigo nuevo{&r.PorCodigo[l.Codigo], &contador_.Ultimo(l.Codigo)};
    return porCodigo_.emplace(l.ClaveCodigo, nuevo).first->second;
}

bool TFilasInterfaz::PonerNombres(TLineaPendiente& l)
{
    interfaz::TNombresVista& n = l.Nombres;
    interfaz::TNombresBytes& b = l.NombresBytes;
    interfaz::TLimpieza deNombres;
    bool enBytes = true;
    try {
        int tipo = 0;
        for (auto [texto, bytes, codigo] : {std::tuple{&n.NOM_CONC, &b.NOM_CONC, l.CodConc},
                                            std::tuple{&n.NOM_IPRO, &b.NOM_IPRO, l.CodIpro},
                                            std::tuple{&n.NOM_CCOS, &b.NOM_CCOS, l.CodCcos},
                                            std::tuple{&n.NOM_TNOM, &b.NOM_TNOM, l.CodTnom}}) {
            const TNombreLimpio*& visto = atajos_[size_t(tipo) * 65536 + size_t(codigo + 32768)];
            if (!visto)
                visto = &Nombre(tipo, codigo);
            *texto = visto->Texto;
            *bytes = visto->Bytes;
            enBytes = enBytes && visto->EnBytes;
            deNombres.Sumar(visto->Limpieza);
            ++tipo;
        }
    } catch (const EAbort&) {
        return false;   // the row is not written
    }
    limpieza_.Sumar(deNombres);
    l.NombresEnBytes = enBytes;
    return true;
}

namespace {

// The lookup of each kind of name: its query, the code's parameter and the name's field.
struct TBusqueda {
    TRemoteDataSet* TDtmNmIbrax::*Consulta;
    const char* Parametro;
    const char* Campo;
};
constexpr TBusqueda Busquedas[4] = {{&TDtmNmIbrax::QryNmConce, "P_COD_CONC", "NOM_CONC"},
                                    {&TDtmNmIbrax::QryNmNcipr, "P_COD_IPRO", "NOM_IPRO"},
                                    {&TDtmNmIbrax::QryGnCcost, "P_COD_CCOS", "NOM_CCOS"},
                                    {&TDtmNmIbrax::QryNmTnomi, "P_COD_TNOM", "NOM_TNOM"}};

// A row's code for the anticipated lookups; empty where it is none. Only a guess: a code
// guessed wrong costs one open of its own when its line comes, never a wrong name.
std::optional<std::int16_t> CodigoAnticipado(const TField* campo, int fila)
{
    if (campo->IsNullAt(fila))
        return std::nullopt;
    qint64 v = 0;
    QByteArrayView texto;
    if (campo->Utf8At(fila, texto)) {
        bool ok = false;
        v = texto.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else if (const std::optional<qint64> n = EnteroAt(campo, fila)) {
        v = *n;
    } else {
        return std::nullopt;
    }
    return interfaz::Es16Bits(v) ? std::optional(std::int16_t(v)) : std::nullopt;
}

// A set of codes by kind * 65536 + code + 32768, a bit each: a block's scan is made again at
// every block, so its sets stay small.
class TCodigosVistos {
public:
    TCodigosVistos() : bits_(4 * 65536 / 64) {}
    void Poner(size_t i) { bits_[i / 64] |= std::uint64_t(1) << (i % 64); }
    bool operator[](size_t i) const { return (bits_[i / 64] >> (i % 64)) & 1; }
    void Unir(const TCodigosVistos& otro)
    {
        for (size_t w = 0; w < bits_.size(); ++w) bits_[w] |= otro.bits_[w];
    }

private:
    std::vector<std::uint64_t> bits_;
};

// Which codes of each kind (COD_CONC, COD_IPRO, COD_CCOS, CAM_RELA) the grouped rows hold; read
// on a few threads (the grouped query only reads).
TCodigosVistos CodigosVistos(const std::array<const TField*, 4>& columnas, int filas)
{
    const int hilos = HilosDisponibles(8);
    std::vector<TCodigosVistos> vistos(static_cast<size_t>(hilos));
    EnParalelo(hilos, [&](int h) {
        TCodigosVistos& visto = vistos[size_t(h)];
        try {
            for (int fila = int(qint64(filas) * h / hilos);
                 fila < int(qint64(filas) * (h + 1) / hilos); ++fila)
                for (size_t tipo = 0; tipo < 4; ++tipo)
                    if (const auto c = CodigoAnticipado(columnas[tipo], fila))
                        visto.Poner(tipo * 65536 + size_t(*c + 32768));
        } catch (...) {
            // The rest of this part goes without anticipation: its lookups go alone.
        }
    });
    for (size_t h = 1; h < vistos.size(); ++h) vistos[0].Unir(vistos[h]);
    return std::move(vistos[0]);
}

}  // namespace

void TFilasInterfaz::AnticiparNombres()
{
    TRemoteConnection* conexion = dtm_.QryNmConce->RemoteServer();
    IConsultasAnticipadas* anticipadas = nullptr;
    try {
        if (conexion)
            anticipadas = dynamic_cast<IConsultasAnticipadas*>(&conexion->AppServer());
    } catch (const Exception&) {
        // Not connected: the lookup's own open says so.
    }
    if (!anticipadas || !anticipadas->Conviene())
        return;
    const TCodigosVistos vistos = CodigosVistos(
        {campos_->COD_CONC, campos_->COD_IPRO, campos_->COD_CCOS, campos_->CAM_RELA},
        dtm_.QryNmIbraxAgru->RecordCount());
    std::vector<IConsultasAnticipadas::TConsulta> consultas;
    for (int tipo = 0; tipo < 4; ++tipo) {
        const TBusqueda& b = Busquedas[tipo];
        const TRemoteDataSet* qry = dtm_.*b.Consulta;
        for (int codigo = -32768; codigo <= 32767; ++codigo) {
            const size_t i = size_t(tipo) * 65536 + size_t(codigo + 32768);
            if (!vistos[i] || atajos_[i])
                continue;
            // The parameters exactly as the lookup's own open sends them.
            TParams p = qry->Params();
            p.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(codigoEmpresa_);
            p.ParamByName(QLatin1String(b.Parametro)).SetAsSmallInt(codigo);
            consultas.push_back({qry->ProviderName(), qry->CommandText(), std::move(p)});
        }
    }
    anticipadas->Anticipar(consultas);
}

const TFilasInterfaz::TNombreLimpio& TFilasInterfaz::Nombre(int tipo, std::int16_t codigo)
{
    if (!anticipados_) {
        anticipados_ = true;
        AnticiparNombres();
    }
    const TBusqueda& b = Busquedas[tipo];
    TRemoteDataSet* qry = dtm_.*b.Consulta;
    qry->Close();
    qry->ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(codigoEmpresa_);
    qry->ParamByName(QLatin1String(b.Parametro)).SetAsSmallInt(codigo);
    qry->Open();
    // Cleaned once: every line with this name counts what the cleaning found.
    TNombreLimpio nombre;
    nombre.Texto =
        qry->IsEmpty() ? QString() : qry->FieldByName(QLatin1String(b.Campo))->AsString();
    nombre.Limpieza = interfaz::TLimpieza(pagina_);
    nombre.Limpieza.Contar(nombre.Texto);
    nombre.EnBytes = interfaz::NombreEnBytes(nombre.Texto, pagina_, nombre.Bytes);
    return nombres_[tipo].emplace_back(std::move(nombre));
}

// On a worker: the line, from the bytes where the row is plain ASCII and its names have theirs.
void TFilasInterfaz::Construir(TLineaPendiente& l, int trabajador, QByteArray& bytes)
{
    interfaz::TConstructorLinea& c = constructores_[static_cast<size_t>(trabajador)];
    if (!l.Completa && l.NombresEnBytes &&
        c.LineaAscii(l.Bytes, l.Fila.FEC_PROC, l.Codigo, l.Numero, l.NombresBytes, l.Valor, bytes))
        return;
    if (!l.Completa)
        campos_->Leer(l.Registro, l.Fila);   // plain ASCII: nothing to clean
    TTextFileWriter::EncodeLine(bytes, c.Linea(l.Fila, l.Codigo, l.Numero, l.Nombres, l.Valor),
                                pagina_);
}
