// SPDX-License-Identifier: Apache-2.0
#include "CodecRed.h"

#include "servidor_aplicacion.pb.h"

#include "platform/Exceptions.h"

#include <deque>
#include <future>
#include <string>
#include <string_view>
#include <unordered_map>

using zelmor::red::Parametro;
using zelmor::red::Trozo;
using zelmor::red::Valor;
using zelmor::red::ValoresColumna;

namespace CodecRed {

namespace {

using K = Variant::Kind;

constexpr qsizetype BytesPorTrozo = 1 << 20;

[[noreturn]] void Malformado(const char* que)
{
    throw EDatabaseError(QStringLiteral("Mensaje del servidor de aplicaciones mal formado: %1")
                             .arg(QLatin1String(que)));
}

}   // namespace

void EscribirValor(const Variant& v, Valor& out)
{
    out.set_tipo(static_cast<uint32_t>(v.kind()));
    switch (v.kind()) {
    case K::Empty: case K::Null: break;
    case K::SmallInt: case K::ShortInt: case K::Byte: case K::Word: case K::Integer:
    case K::LongWord: case K::Int64: case K::Boolean:
        out.set_entero(v.toInt64());
        break;
    case K::UInt64:
        // The bits as they are: a value above the signed range comes back whole.
        out.set_entero(static_cast<int64_t>(std::stoull(v.toString().toStdString())));
        break;
    case K::Currency: out.set_entero(v.toCurrencyScaled()); break;
    case K::Single: case K::Double: out.set_real(v.toDouble()); break;
    case K::Date: out.set_real(v.toDateTime()); break;
    case K::String: out.set_texto(v.toString().toStdString()); break;
    case K::Array:
        for (const Variant& e : v.elements())
            EscribirValor(e, *out.add_elementos());
        break;
    }
}

Variant LeerValor(const Valor& in)
{
    const int64_t i = in.entero();
    switch (static_cast<K>(in.tipo())) {
    case K::Empty: return Variant();
    case K::Null: return Variant::Null();
    case K::SmallInt: return Variant(static_cast<int16_t>(i));
    case K::ShortInt: return Variant(static_cast<int8_t>(i));
    case K::Byte: return Variant(static_cast<uint8_t>(i));
    case K::Word: return Variant(static_cast<uint16_t>(i));
    case K::Integer: return Variant(static_cast<int>(i));
    case K::LongWord: return Variant(static_cast<unsigned int>(i));
    case K::Int64: return Variant(static_cast<long long>(i));
    case K::UInt64: return Variant(static_cast<unsigned long long>(i));
    case K::Boolean: return Variant(i != 0);
    case K::Currency: return Variant::fromCurrencyScaled(i);
    case K::Single: return Variant(static_cast<float>(in.real()));
    case K::Double: return Variant(in.real());
    case K::Date: return Variant::fromDate(in.real());
    case K::String: return Variant(QString::fromStdString(in.texto()));
    case K::Array: {
        QVector<Variant> elementos;
        elementos.reserve(in.elementos_size());
        for (const Valor& e : in.elementos())
            elementos.push_back(LeerValor(e));
        return Variant::fromArray(std::move(elementos));
    }
    }
    Malformado("tipo de valor desconocido");
}

void EscribirParametro(const TParam& p, Parametro& out)
{
    out.set_nombre(p.Name().toStdString());
    out.set_tipo_dato(static_cast<int32_t>(p.DataType()));
    out.set_clase(static_cast<int32_t>(p.ParamType()));
    EscribirValor(p.Value(), *out.mutable_valor());
}

void AgregarParametro(const Parametro& in, TParams& into)
{
    if (in.tipo_dato() < ftUnknown || in.tipo_dato() > ftSingle || in.clase() < ptUnknown ||
        in.clase() > ptResult)
        Malformado("tipo de parámetro desconocido");
    TParam& p = into.CreateParam(static_cast<TFieldType>(in.tipo_dato()),
                                 QString::fromStdString(in.nombre()),
                                 static_cast<TParamType>(in.clase()));
    // The value as it was sent, kind included: the declared type stays as the client set it.
    const Variant valor = LeerValor(in.valor());
    const TFieldType declarado = p.DataType();
    p.SetValue(valor);
    p.SetDataType(declarado);
}

namespace {

// A text column's chunk as its distinct values and a byte per row, when it has at most 255 of
// them and they are at most half its rows; false, `out` untouched, otherwise. `nulos` holds the
// chunk's null bits.
bool EscribirDiccionario(const TRecordSet& rows, int col, int desde, int hasta,
                         const std::string& nulos, ValoresColumna& out)
{
    const int n = hasta - desde;
    const int maximo = std::min(255, n / 2);
    std::unordered_map<std::string_view, std::uint8_t> lugar;
    std::vector<std::string_view> valores;
    std::string indices(size_t(n), '\0');
    // Grouped rows come ordered: most values are the row before's, found without hashing.
    std::string_view anterior;
    std::uint8_t lugarAnterior = 0;
    bool hayAnterior = false;
    for (int i = 0; i < n; ++i) {
        if ((nulos[size_t(i / 8)] >> (i % 8)) & 1)
            continue;
        QByteArrayView bytes;
        rows.Utf8View(desde + i, col, bytes);
        const std::string_view v(bytes.data(), size_t(bytes.size()));
        if (!hayAnterior || v != anterior) {
            const auto [it, nuevo] = lugar.try_emplace(v, std::uint8_t(valores.size()));
            if (nuevo) {
                if (int(valores.size()) == maximo)
                    return false;
                valores.push_back(v);
            }
            anterior = v;
            lugarAnterior = it->second;
            hayAnterior = true;
        }
        indices[size_t(i)] = char(lugarAnterior);
    }
    std::string* textos = out.mutable_textos();
    for (std::string_view v : valores) {
        textos->append(v);
        out.add_largos(static_cast<uint32_t>(v.size()));
    }
    out.set_indices(std::move(indices));
    return true;
}

void EscribirColumna(const TRecordSet& rows, int col, int desde, int hasta, ValoresColumna& out)
{
    const TStorageKind kind = StorageKindOf(rows.Column(col).DataType);
    std::string nulos(static_cast<size_t>((hasta - desde + 7) / 8), '\0');
    for (int r = desde; r < hasta; ++r)
        if (rows.IsNull(r, col))
            nulos[size_t((r - desde) / 8)] |= char(1 << ((r - desde) % 8));
    const bool diccionario =
        kind == TStorageKind::Text && EscribirDiccionario(rows, col, desde, hasta, nulos, out);
    std::string* textos = out.mutable_textos();
    for (int r = desde; r < hasta && !diccionario; ++r) {
        const bool nulo = (nulos[size_t((r - desde) / 8)] >> ((r - desde) % 8)) & 1;
        switch (kind) {
        case TStorageKind::Integer: case TStorageKind::Boolean:
            out.add_enteros(nulo ? 0 : rows.AsInteger(r, col));
            break;
        case TStorageKind::Float: out.add_reales(nulo ? 0 : rows.AsFloat(r, col)); break;
        case TStorageKind::DateTime: out.add_reales(nulo ? 0 : rows.AsDateTime(r, col)); break;
        case TStorageKind::Text: {
            QByteArrayView bytes;
            if (!nulo)
                rows.Utf8View(r, col, bytes);
            textos->append(bytes.data(), size_t(bytes.size()));
            out.add_largos(static_cast<uint32_t>(bytes.size()));
            break;
        }
        }
    }
    out.set_nulos(std::move(nulos));
}

// Where a chunk from `desde` ends: at `hasta`, or earlier once its texts reach BytesPorTrozo
// (long texts or pictures), so that a chunk stays well within the message limit; one row at
// the least.
int FinTrozo(const TRecordSet& rows, int desde, int hasta)
{
    std::vector<int> textos;
    for (int c = 0; c < rows.ColumnCount(); ++c)
        if (StorageKindOf(rows.Column(c).DataType) == TStorageKind::Text)
            textos.push_back(c);
    if (textos.empty())
        return hasta;
    qsizetype bytes = 0;
    for (int r = desde; r < hasta; ++r) {
        for (int c : textos) {
            QByteArrayView v;
            if (rows.Utf8View(r, c, v))
                bytes += v.size();
        }
        if (bytes >= BytesPorTrozo)
            return r + 1;
    }
    return hasta;
}

}   // namespace

namespace {

Trozo Armar(const TRecordSet& rows, int desde, int hasta)
{
    Trozo trozo;
    if (desde == 0) {
        trozo.set_filas_total(rows.RowCount());
        for (int c = 0; c < rows.ColumnCount(); ++c) {
            zelmor::red::Columna* col = trozo.add_columnas();
            col->set_nombre(rows.Column(c).Name.toStdString());
            col->set_tipo_dato(static_cast<int32_t>(rows.Column(c).DataType));
            col->set_tamano(rows.Column(c).Size);
        }
    }
    trozo.set_filas(hasta - desde);
    for (int c = 0; c < rows.ColumnCount(); ++c)
        EscribirColumna(rows, c, desde, hasta, *trozo.add_valores());
    return trozo;
}

// A chunk from `desde` towards `hasta`, ended where FinTrozo ends it.
struct TArmado {
    Trozo Valores;
    int Hasta;
};

TArmado ArmarHasta(const TRecordSet& rows, int desde, int hasta)
{
    const int fin = FinTrozo(rows, desde, hasta);
    return {Armar(rows, desde, fin), fin};
}

// Chunks being built while the one before them is sent: reading a year's values is the
// stream's longest part, and the record set reads safely on several threads.
constexpr size_t TrozosEnVuelo = 6;

}   // namespace

bool UnTrozo(const TRecordSet& rows, int filasPorTrozo, Trozo& out)
{
    const int total = rows.RowCount();
    if (total > std::max(1, filasPorTrozo) || FinTrozo(rows, 0, total) < total)
        return false;
    out = Armar(rows, 0, total);
    return true;
}

bool EnviarTrozos(const TRecordSet& rows, int filasPorTrozo,
                  const std::function<bool(const Trozo&, bool ultimo)>& enviar)
{
    // A result of one chunk (a name lookup) is built here: a thread of its own would cost
    // more than the building.
    if (Trozo uno; UnTrozo(rows, filasPorTrozo, uno))
        return enviar(uno, true);
    const int total = rows.RowCount();
    const int porTrozo = std::max(1, filasPorTrozo);
    // Each chunk is built, its end found (long texts end it early) and its values read on a
    // thread of its own, the next ones launched from where the earlier would end without long
    // texts: the sending thread only sends.
    struct TEnVuelo {
        int Desde, Hasta;
        std::future<TArmado> Futuro;
    };
    std::deque<TEnVuelo> enVuelo;
    int siguiente = 0;
    while (siguiente < total || !enVuelo.empty()) {
        while (enVuelo.size() < TrozosEnVuelo && siguiente < total) {
            const int hasta = std::min(total, siguiente + porTrozo);
            enVuelo.push_back({siguiente, hasta,
                               std::async(std::launch::async, ArmarHasta, std::cref(rows),
                                          siguiente, hasta)});
            siguiente = hasta;
        }
        TEnVuelo primero = std::move(enVuelo.front());
        enVuelo.pop_front();
        const TArmado armado = primero.Futuro.get();
        if (armado.Hasta < primero.Hasta) {
            // Ended early: the chunks launched after it start at the wrong row.
            enVuelo.clear();
            siguiente = armado.Hasta;
        }
        if (!enviar(armado.Valores, armado.Hasta >= total))
            return false;   // the chunks still being built are waited for as they go
    }
    return true;
}

namespace {

// The rows of one chunk appended to `rows`, which has the chunk's columns; each column's values
// are checked against the row count before any is read.
void Decodificar(const Trozo& trozo, TRecordSet& rows)
{
    const int n = trozo.filas();
    if (n < 0 || trozo.valores_size() != rows.ColumnCount())
        Malformado("columnas");
    struct TCursor {
        const ValoresColumna* V;
        TStorageKind Kind;
        bool Diccionario = false;
        size_t Texto = 0;
        std::vector<size_t> Inicios;   // a dictionary's values: where each starts in textos
    };
    std::vector<TCursor> cursores;
    for (int c = 0; c < rows.ColumnCount(); ++c) {
        const ValoresColumna& v = trozo.valores(c);
        TCursor k{&v, StorageKindOf(rows.Column(c).DataType), false, 0, {}};
        k.Diccionario = k.Kind == TStorageKind::Text && !v.indices().empty();
        const int valores = k.Diccionario ? int(v.indices().size())
                            : k.Kind == TStorageKind::Text ? v.largos_size()
                            : k.Kind == TStorageKind::Float || k.Kind == TStorageKind::DateTime
                                ? v.reales_size()
                                : v.enteros_size();
        if (valores != n || v.nulos().size() < size_t((n + 7) / 8))
            Malformado("valores");
        if (k.Kind == TStorageKind::Text) {
            uint64_t suma = 0;
            for (uint32_t l : v.largos()) {
                if (k.Diccionario)
                    k.Inicios.push_back(size_t(suma));
                suma += l;
            }
            if (suma != v.textos().size())
                Malformado("textos");
            for (int r = 0; k.Diccionario && r < n; ++r)
                if (!((v.nulos()[size_t(r / 8)] >> (r % 8)) & 1) &&
                    std::uint8_t(v.indices()[size_t(r)]) >= k.Inicios.size())
                    Malformado("indices");
        }
        cursores.push_back(std::move(k));
    }
    rows.Reserve(rows.RowCount() + n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < rows.ColumnCount(); ++c) {
            TCursor& k = cursores[size_t(c)];
            const bool nulo = (k.V->nulos()[size_t(r / 8)] >> (r % 8)) & 1;
            if (k.Diccionario) {
                const std::uint8_t i = std::uint8_t(k.V->indices()[size_t(r)]);
                if (nulo)
                    rows.AppendNull(c);
                else
                    rows.AppendUtf8(c, k.V->textos().data() + k.Inicios[i],
                                    int(k.V->largos(i)));
            } else if (k.Kind == TStorageKind::Text) {
                const uint32_t largo = k.V->largos(r);
                if (nulo)
                    rows.AppendNull(c);
                else
                    rows.AppendUtf8(c, k.V->textos().data() + k.Texto, int(largo));
                k.Texto += largo;
            } else if (nulo) {
                rows.AppendNull(c);
            } else if (k.Kind == TStorageKind::Float || k.Kind == TStorageKind::DateTime) {
                rows.AppendFloat(c, k.V->reales(r));
            } else {
                rows.AppendInteger(c, k.V->enteros(r));
            }
        }
        rows.EndRow();
    }
}

}   // namespace

void TLectorTrozos::Agregar(Trozo trozo)
{
    if (!columnas_) {
        for (const zelmor::red::Columna& c : trozo.columnas()) {
            if (c.tipo_dato() < ftUnknown || c.tipo_dato() > ftSingle)
                Malformado("tipo de columna desconocido");
            vacio_.AddColumn({QString::fromStdString(c.nombre()),
                              static_cast<TFieldType>(c.tipo_dato()), c.tamano()});
        }
        columnas_ = true;
        if (trozo.filas_total() <= trozo.filas()) {
            // The whole result in one chunk (a name lookup): no thread for it.
            piezas_.push_back(vacio_);
            Decodificar(trozo, piezas_.back());
            return;
        }
    }
    while (enCurso_.size() >= DecodificandoALaVez) {
        piezas_.push_back(enCurso_.front().get());
        enCurso_.pop_front();
    }
    enCurso_.push_back(std::async(std::launch::async,
                                  [base = vacio_, t = std::move(trozo)]() mutable {
                                      Decodificar(t, base);
                                      return std::move(base);
                                  }));
}

TRecordSet TLectorTrozos::Tomar()
{
    // Reset whatever happens below: a malformed chunk raises from its future.
    std::deque<std::future<TRecordSet>> enCurso = std::exchange(enCurso_, {});
    std::vector<TRecordSet> piezas = std::exchange(piezas_, {});
    TRecordSet vacio = std::exchange(vacio_, TRecordSet());
    columnas_ = false;
    for (std::future<TRecordSet>& f : enCurso)
        piezas.push_back(f.get());
    if (piezas.empty())
        return vacio;
    if (piezas.size() == 1)
        return std::move(piezas.front());
    // The pieces read in place, in their order, as a split query's merge gives them.
    std::vector<TRecordSet::TRowOf> filas;
    size_t total = 0;
    for (const TRecordSet& p : piezas)
        total += size_t(p.RowCount());
    filas.reserve(total);
    for (int i = 0; i < int(piezas.size()); ++i)
        for (int r = 0; r < piezas[size_t(i)].RowCount(); ++r)
            filas.push_back({i, r});
    return TRecordSet::Merged(std::move(piezas), std::move(filas));
}

}   // namespace CodecRed
