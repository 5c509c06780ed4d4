// SPDX-License-Identifier: Apache-2.0
#include "ConsultaPostgres.h"

#include "ConsultaPartida.h"

#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"
#include "platform/Paralelo.h"
#include "suite/data/DepositoBloques.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectTransaction.h"
#include "suite/data/Interrupcion.h"
#include "suite/data/SqlText.h"
#include "suite/data/WallClock.h"

#include <QScopeGuard>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include <poll.h>

namespace ConsultaPostgres {

namespace {

// The type identifiers of the server's catalogue that Qt's driver reads other than as text.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, DateOid = 1082, TimeOid = 1083,
    TimestampOid = 1114, TimestampTzOid = 1184, TimeTzOid = 1266, NumericOid = 1700,
};
constexpr int CabeceraVarlena = 4;   // what a type modifier counts besides the length

// Raised inside the road: a value it does not read as Qt's driver would; the query runs again
// on the usual road.
struct TOtroCamino {};

// A column as Qt's driver describes it (its type and length rules), nothing where the driver
// would read it in a way the decoder does not follow.
std::optional<TColumnInfo> Columna(const PGresult* r, int c)
{
    const Oid tipo = PQftype(r, c);
    int largo = PQfsize(r, c);
    const int modificador = PQfmod(r, c);
    TFieldType t = ftString;
    switch (tipo) {
    case Int2Oid: case Int4Oid: case OidOid: t = ftInteger; break;
    case Int8Oid: t = ftLargeint; break;
    case Float4Oid: case Float8Oid: case NumericOid: t = ftFloat; break;
    case TimestampOid: t = ftDateTime; break;
    case BpcharOid: t = ftFixedChar; break;
    case BoolOid: case ByteaOid: case DateOid: case TimeOid: case TimestampTzOid: case TimeTzOid:
        return std::nullopt;
    default: break;
    }
    if (tipo == NumericOid) {
        if (modificador != -1) largo = modificador >> 16;
    } else if (tipo != TimestampOid && largo == -1 && modificador >= CabeceraVarlena) {
        largo = modificador - CabeceraVarlena;
    }
    return TColumnInfo{QString::fromUtf8(PQfname(r, c)), t, std::max(0, largo)};
}

struct TResultado {
    PGresult* r;
    explicit TResultado(PGresult* resultado) : r(resultado) {}
    ~TResultado() { PQclear(r); }
    TResultado(const TResultado&) = delete;
    TResultado& operator=(const TResultado&) = delete;
};

// Waits for the server, up to 50 ms at a time; a stop sends the cancel request once, and the
// server then ends the statement with an error.
class TEspera {
public:
    // atiende: false for a statement that must run even after a stop (a ROLLBACK).
    explicit TEspera(PGconn* c, bool atiende = true) : c_(c), atiende_(atiende) {}
    ~TEspera()
    {
        if (cancel_) PQfreeCancel(cancel_);
    }

    // A stop asked for sends the cancel request, once.
    void Atender()
    {
        if (atiende_ && Interrupcion::Solicitada() && !cancelado_) {
            cancelado_ = true;
            cancel_ = PQgetCancel(c_);
            char error[256];
            if (cancel_) PQcancel(cancel_, error, int(sizeof error));
        }
    }

    void Esperar()
    {
        Atender();
        pollfd p{PQsocket(c_), POLLIN, 0};
        (void)poll(&p, 1, 50);
        if (!PQconsumeInput(c_)) Fallar(PQerrorMessage(c_));
    }

    [[noreturn]] void Fallar(const char* mensaje) const
    {
        if (cancelado_ || (atiende_ && Interrupcion::Solicitada()))
            throw EAbort(Interrupcion::SMsgInterrumpida);
        throw EDatabaseError(QString::fromUtf8(mensaje).trimmed());
    }

private:
    PGconn* c_;
    const bool atiende_;
    PGcancel* cancel_ = nullptr;
    bool cancelado_ = false;
};

// The text with its parameters written in: COPY takes none. Only dates and whole numbers, each
// in a form the server reads back exactly; nothing for any other value.
std::optional<QString> ConValores(const QString& sql, const TParams& params)
{
    QStringList orden;
    const QString posicional = SqlText::ToPositional(sql, orden);
    QString texto;
    qsizetype desde = 0;
    for (const QString& nombre : orden) {
        const qsizetype marca = posicional.indexOf(QLatin1Char('?'), desde);
        const TParam* p = params.FindParam(nombre);
        if (marca < 0 || !p || p->IsNull()) return std::nullopt;
        texto += QStringView(posicional).mid(desde, marca - desde);
        switch (StorageKindOf(p->DataType())) {
        case TStorageKind::DateTime:
            texto += QLatin1Char('\'') + WallClock::Format(p->AsDateTime()) + QLatin1Char('\'');
            break;
        case TStorageKind::Integer: texto += QString::number(p->Value().toInt64()); break;
        default: return std::nullopt;
        }
        desde = marca + 1;
    }
    return texto + posicional.mid(desde);
}

// One value of a row in COPY's text form, its escapes undone into `buffer`.
QByteArrayView SinEscapes(QByteArrayView campo, QByteArray& buffer)
{
    if (!campo.contains('\\')) return campo;
    buffer.clear();
    for (qsizetype i = 0; i < campo.size(); ++i) {
        char ch = campo[i];
        if (ch == '\\' && i + 1 < campo.size()) {
            switch (campo[++i]) {
            case 'b': ch = '\b'; break;
            case 'f': ch = '\f'; break;
            case 'n': ch = '\n'; break;
            case 'r': ch = '\r'; break;
            case 't': ch = '\t'; break;
            case 'v': ch = '\v'; break;
            default: ch = campo[i];   // the server escapes only the above and the backslash
            }
        }
        buffer.append(ch);
    }
    return buffer;
}

// The whole value as a number (correctly rounded, as the driver's conversion is).
template <typename T>
T Numero(QByteArrayView v)
{
    T n{};
    const auto [fin, error] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (error != std::errc() || fin != v.data() + v.size()) throw TOtroCamino();
    return n;
}

void Agregar(TRecordSet& rs, int c, QByteArrayView v)
{
    switch (StorageKindOf(rs.Column(c).DataType)) {
    case TStorageKind::Integer: rs.AppendInteger(c, Numero<int64_t>(v)); break;
    case TStorageKind::Float: rs.AppendFloat(c, Numero<double>(v)); break;
    case TStorageKind::DateTime: {
        // "YYYY-MM-DD HH:MM:SS[.fff]" as the wall clock reads it; more than milliseconds, a
        // date before Christ or "infinity" are the driver's to read.
        char16_t texto[32];
        const qsizetype punto = v.indexOf('.');
        if (v.size() > qsizetype(std::size(texto)) || (punto >= 0 && v.size() - punto > 4))
            throw TOtroCamino();
        for (qsizetype i = 0; i < v.size(); ++i) texto[i] = char16_t(uchar(v[i]));
        TDateTime t = 0;
        if (!WallClock::Parse(QStringView(texto, v.size()), t)) throw TOtroCamino();
        rs.AppendFloat(c, t);
        break;
    }
    default: rs.AppendUtf8(c, v.data(), int(v.size()));
    }
}

// One row of COPY's text form: the values separated by tabs, "\N" for Null.
void Fila(TRecordSet& rs, QByteArrayView linea, QByteArray& buffer)
{
    if (linea.endsWith('\n')) linea.chop(1);
    int c = 0;
    qsizetype desde = 0;
    for (;;) {
        qsizetype hasta = linea.indexOf('\t', desde);
        if (hasta < 0) hasta = linea.size();
        if (c >= rs.ColumnCount()) throw TOtroCamino();
        const QByteArrayView campo = linea.sliced(desde, hasta - desde);
        if (campo == QByteArrayView("\\N"))
            rs.AppendNull(c);
        else
            Agregar(rs, c, SinEscapes(campo, buffer));
        ++c;
        if (hasta == linea.size()) break;
        desde = hasta + 1;
    }
    if (c != rs.ColumnCount()) throw TOtroCamino();
    rs.EndRow();
}

// Decodes the rows in blocks on worker threads, each block into a record set of its own, while
// the caller's thread receives the next ones; the blocks are read back in order, in place. A few
// blocks at most wait, so memory holds the result and not also its text.
class TDecodificador {
public:
    // Told, on a worker, that the block `indice` (from 0 in the rows' order) is in the deposit
    // as its block `numero`, with `filas` rows.
    using TListo = std::function<void(size_t indice, int numero, int filas)>;

    // With a deposit, each decoded block goes into it, so memory holds a few blocks only.
    TDecodificador(const TRecordSet& columnas, int hilos,
                   std::shared_ptr<TDepositoBloques> deposito = nullptr, TListo listo = {})
        : columnas_(columnas), deposito_(std::move(deposito)), listo_(std::move(listo))
    {
        for (int h = 0; h < hilos; ++h) hilos_.emplace_back([this] { Trabajar(); });
    }
    ~TDecodificador() { Parar(); }

    void Agregar(const char* linea, int n)
    {
        actual_.Datos.append(linea, n);
        actual_.Fines.push_back(int(actual_.Datos.size()));
        if (actual_.Fines.size() >= FilasPorBloque) Entregar();
    }

    // The rows in order; TOtroCamino or the first error of a block raised.
    TRecordSet Resultado()
    {
        Acabar();
        if (hechos_.empty()) return columnas_;
        if (hechos_.size() == 1) return std::move(hechos_.front());
        std::vector<TRecordSet> bloques(std::make_move_iterator(hechos_.begin()),
                                        std::make_move_iterator(hechos_.end()));
        std::vector<TRecordSet::TRowOf> filas;
        for (size_t b = 0; b < bloques.size(); ++b)
            for (int f = 0; f < bloques[b].RowCount(); ++f) filas.push_back({int(b), f});
        return TRecordSet::Merged(std::move(bloques), std::move(filas));
    }

    // The same as a cursor over the deposit's blocks.
    std::unique_ptr<ICursorFilas> Cursor()
    {
        Acabar();
        int filas = 0;
        std::vector<int> numeros;
        for (const auto& [numero, cuantas] : enDeposito_) {
            numeros.push_back(numero);
            filas += cuantas;
        }
        return std::make_unique<TCursorDeposito>(std::move(deposito_), std::move(numeros),
                                                 columnas_, filas);
    }

    // The last block handed on and every block decoded; TOtroCamino or the first error of a
    // block raised.
    void Acabar()
    {
        if (!actual_.Fines.empty()) Entregar();
        Parar();
        if (otroCamino_) throw TOtroCamino();
        for (const TErrorCapturado& e : errores_) e.Relanzar();
    }

private:
    static constexpr size_t FilasPorBloque = 16384;

    struct TBloque {
        QByteArray Datos;
        std::vector<int> Fines;
        TRecordSet* Destino = nullptr;
        TErrorCapturado* Error = nullptr;
        std::pair<int, int>* EnDeposito = nullptr;   // the block's number there, and its rows
        size_t Indice = 0;
    };

    void Entregar()
    {
        std::unique_lock lock(mutex_);
        libre_.wait(lock, [&] { return cola_.size() < 2 * hilos_.size(); });
        actual_.Destino = &hechos_.emplace_back(columnas_);
        actual_.Error = &errores_.emplace_back();
        actual_.EnDeposito = deposito_ ? &enDeposito_.emplace_back(-1, 0) : nullptr;
        actual_.Indice = hechos_.size() - 1;
        cola_.push_back(std::move(actual_));
        actual_ = {};
        hay_.notify_one();
    }

    void Trabajar()
    {
        for (;;) {
            TBloque bloque;
            {
                std::unique_lock lock(mutex_);
                hay_.wait(lock, [&] { return fin_ || !cola_.empty(); });
                if (cola_.empty()) return;
                bloque = std::move(cola_.front());
                cola_.pop_front();
                libre_.notify_one();
            }
            if (otroCamino_) continue;
            try {
                QByteArray buffer;
                int desde = 0;
                for (const int hasta : bloque.Fines) {
                    Fila(*bloque.Destino, QByteArrayView(bloque.Datos).sliced(desde, hasta - desde),
                         buffer);
                    desde = hasta;
                }
                if (bloque.EnDeposito) {
                    const int filas = bloque.Destino->RowCount();
                    bloque.Destino->Squeeze();
                    *bloque.EnDeposito = {deposito_->Agregar(std::exchange(*bloque.Destino, {})), filas};
                    if (listo_) listo_(bloque.Indice, bloque.EnDeposito->first, filas);
                }
            } catch (const TOtroCamino&) {
                otroCamino_ = true;
            } catch (...) {
                bloque.Error->Capturar();
            }
        }
    }

    void Parar()
    {
        {
            const std::lock_guard lock(mutex_);
            fin_ = true;
        }
        hay_.notify_all();
        hilos_.clear();   // joins
    }

    const TRecordSet columnas_;
    std::shared_ptr<TDepositoBloques> deposito_;
    const TListo listo_;
    std::deque<std::pair<int, int>> enDeposito_;   // per block, in order
    TBloque actual_;
    std::deque<TRecordSet> hechos_;        // one per block, in order; never moved while decoded
    std::deque<TErrorCapturado> errores_;
    std::deque<TBloque> cola_;
    std::atomic<bool> otroCamino_ = false;
    std::mutex mutex_;
    std::condition_variable hay_, libre_;
    bool fin_ = false;
    std::vector<std::jthread> hilos_;
};

// Every result of the statement read, the first error raised.
void Terminar(PGconn* c, TEspera& espera)
{
    QByteArray error;
    for (;;) {
        while (PQisBusy(c)) espera.Esperar();
        PGresult* r = PQgetResult(c);
        if (!r) break;
        const TResultado guarda(r);
        const ExecStatusType estado = PQresultStatus(r);
        if (error.isEmpty() && estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK &&
            estado != PGRES_COPY_OUT)
            error = PQresultErrorMessage(r);
    }
    if (!error.isEmpty()) espera.Fallar(error.constData());
}

// The columns as the driver would describe them, from the statement prepared unnamed (the
// driver names its own); TOtroCamino for a column the decoder does not read as the driver.
TRecordSet Describir(PGconn* c, const QByteArray& consulta, TEspera& espera)
{
    if (!PQsendPrepare(c, "", consulta.constData(), 0, nullptr)) espera.Fallar(PQerrorMessage(c));
    Terminar(c, espera);
    if (!PQsendDescribePrepared(c, "")) espera.Fallar(PQerrorMessage(c));
    while (PQisBusy(c)) espera.Esperar();
    TRecordSet rs;
    {
        const TResultado descripcion(PQgetResult(c));
        if (PQresultStatus(descripcion.r) != PGRES_COMMAND_OK) {
            const QByteArray error = PQresultErrorMessage(descripcion.r);
            Terminar(c, espera);
            espera.Fallar(error.constData());
        }
        for (int col = 0; col < PQnfields(descripcion.r); ++col) {
            const std::optional<TColumnInfo> info = Columna(descripcion.r, col);
            if (!info) {
                Terminar(c, espera);
                throw TOtroCamino();
            }
            rs.AddColumn(*info);
        }
    }
    Terminar(c, espera);
    return rs;
}

// COPY (consulta) TO STDOUT, its rows handed to the decoder as they come.
void Recibir(PGconn* c, const QByteArray& consulta, TEspera& espera, TDecodificador& decodificador)
{
    const QByteArray copia = "COPY (" + consulta + ") TO STDOUT";
    if (!PQsendQuery(c, copia.constData())) espera.Fallar(PQerrorMessage(c));
    while (PQisBusy(c)) espera.Esperar();
    PGresult* inicio = PQgetResult(c);
    if (PQresultStatus(inicio) != PGRES_COPY_OUT) {
        const QByteArray error = PQresultErrorMessage(inicio);
        PQclear(inicio);
        Terminar(c, espera);
        espera.Fallar(error.constData());
    }
    PQclear(inicio);
    int lineas = 0;
    for (;;) {
        char* linea = nullptr;
        const int n = PQgetCopyData(c, &linea, 1);
        if (n > 0) {
            const std::unique_ptr<char, decltype(&PQfreemem)> libre(linea, PQfreemem);
            decodificador.Agregar(linea, n);
            // Rows that keep coming never wait: a stop is looked for between them too.
            if (++lineas % 4096 == 0) espera.Atender();
        } else if (n == 0) {
            espera.Esperar();
        } else {
            break;   // -1: the rows are done; -2: an error, which the result carries
        }
    }
    Terminar(c, espera);
}

// The rows as one record set, or (TResultadoCopia a cursor) kept in a deposit of blocks.
template <typename TResultadoCopia>
TResultadoCopia Copiar(PGconn* c, const QString& texto)
{
    constexpr bool enBloques = !std::is_same_v<TResultadoCopia, TRecordSet>;
    TEspera espera(c);
    const QByteArray consulta = texto.toUtf8();
    const TRecordSet rs = Describir(c, consulta, espera);
    TDecodificador decodificador(rs, HilosDisponibles(4),
                                 enBloques ? std::make_shared<TDepositoBloques>() : nullptr);
    Recibir(c, consulta, espera, decodificador);
    if constexpr (enBloques)
        return decodificador.Cursor();
    else
        return decodificador.Resultado();
}

using TResultadoPropio = std::unique_ptr<PGresult, decltype(&PQclear)>;

// One statement on `c` (its parameters as texts) and its result; the server's error raised.
TResultadoPropio Sentencia(PGconn* c, TEspera& espera, const QByteArray& sql,
                           const std::vector<QByteArray>& valores = {})
{
    std::vector<const char*> v;
    for (const QByteArray& x : valores) v.push_back(x.constData());
    if (!PQsendQueryParams(c, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0))
        espera.Fallar(PQerrorMessage(c));
    while (PQisBusy(c)) espera.Esperar();
    TResultadoPropio r(PQgetResult(c), PQclear);
    const ExecStatusType estado = PQresultStatus(r.get());
    const QByteArray error = PQresultErrorMessage(r.get());
    Terminar(c, espera);
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) espera.Fallar(error.constData());
    return r;
}

// A ROLLBACK that runs even after a stop; a failure of it is the connection's to show next.
void Deshacer(PGconn* c)
{
    TEspera espera(c, false);
    try {
        Sentencia(c, espera, "ROLLBACK");
    } catch (const Exception&) {
    }
}

QByteArray Valor(const TResultadoPropio& r, int fila = 0, int columna = 0)
{
    return QByteArray(PQgetvalue(r.get(), fila, columna));
}

// A connection of this road's own to the server, database and user of `principal`, with the
// settings its session made (the driver's, the caller's search path); nothing where the session
// has temporary tables (which only it sees) or the server takes no other connection.
PGconn* Conectar(PGconn* principal, TEspera& espera)
{
    TResultadoPropio ajustes(nullptr, PQclear);
    try {
        if (Valor(Sentencia(principal, espera, "SELECT pg_my_temp_schema() <> 0")) != "f")
            return nullptr;
        ajustes = Sentencia(principal, espera,
                            "SELECT name, setting FROM pg_settings WHERE source = 'session'");
    } catch (const EDatabaseError&) {
        return nullptr;   // a server that does not tell: the usual road
    }
    PQconninfoOption* opciones = PQconninfo(principal);
    if (!opciones) return nullptr;
    std::vector<const char*> claves, valores;
    for (const PQconninfoOption* o = opciones; o->keyword; ++o)
        if (o->val && *o->val) {
            claves.push_back(o->keyword);
            valores.push_back(o->val);
        }
    claves.push_back(nullptr);
    valores.push_back(nullptr);
    PGconn* c = PQconnectdbParams(claves.data(), valores.data(), 0);
    PQconninfoFree(opciones);
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return nullptr;
    }
    try {
        TEspera suya(c);
        for (int f = 0; f < PQntuples(ajustes.get()); ++f)
            Sentencia(c, suya, "SELECT set_config($1, $2, false)",
                      {Valor(ajustes, f, 0), Valor(ajustes, f, 1)});
    } catch (const EDatabaseError&) {
        PQfinish(c);   // a setting a new session may not take: the usual road
        return nullptr;
    }
    return c;
}

// The grouped rows of a COPY that goes on, on a connection of its own, while the reader takes
// the blocks decoded so far: the lines start with the first rows, not after the last. The row
// count comes from the caller's connection on the same snapshot. Waiting readers see a stop
// (Interrupcion) and end the COPY; so does the cursor's end. The connection closes as soon as
// the last row is in.
class TCopiaEnCurso final : public ICursorFilas {
public:
    TCopiaEnCurso(PGconn* propia, QByteArray consulta, TRecordSet columnas)
        : propia_(propia), consulta_(std::move(consulta)), modelo_(std::move(columnas)),
          hilo_([this] { Copiar(); })
    {
    }
    ~TCopiaEnCurso() override
    {
        parar_ = true;
        hilo_.join();
    }

    void Contadas(int filas) { filas_ = filas; }
    int Filas() const override { return filas_; }
    bool Siguiente(TRecordSet& bloque) override;
    void Reiniciar() override { siguiente_ = 0; }

private:
    void Copiar();   // on hilo_

    PGconn* const propia_;   // closed by hilo_ at the COPY's end
    const QByteArray consulta_;
    const TRecordSet modelo_;
    const std::shared_ptr<TDepositoBloques> deposito_ = std::make_shared<TDepositoBloques>();
    int filas_ = 0;
    size_t siguiente_ = 0;
    std::atomic<bool> parar_ = false;
    std::mutex mutex_;
    std::condition_variable cambio_;
    std::vector<int> bloques_;   // per block in order: its number in the deposit (-1: not yet)
    bool hecho_ = false;
    TErrorCapturado error_;
    bool otroCamino_ = false;
    qint64 recibidas_ = 0;
    std::thread hilo_;   // last: starts once the rest is made
};

void TCopiaEnCurso::Copiar()
{
    const Interrupcion::TAmbito ambito(&parar_);
    TErrorCapturado error;
    bool otroCamino = false;
    try {
        TEspera espera(propia_);
        TDecodificador decodificador(
            modelo_, HilosDisponibles(4), deposito_, [this](size_t i, int numero, int filas) {
                const std::lock_guard lock(mutex_);
                if (bloques_.size() <= i) bloques_.resize(i + 1, -1);
                bloques_[i] = numero;
                recibidas_ += filas;
                cambio_.notify_all();
            });
        Recibir(propia_, consulta_, espera, decodificador);
        decodificador.Acabar();
    } catch (const TOtroCamino&) {
        otroCamino = true;
    } catch (...) {
        error.Capturar();
    }
    // The rows are all in the deposit: the connection, its transaction and its snapshot go now,
    // not when the reader is done with the blocks (a window may keep them for hours).
    PQfinish(propia_);
    const std::lock_guard lock(mutex_);
    hecho_ = true;
    error_ = error;
    otroCamino_ = otroCamino;
    cambio_.notify_all();
}

bool TCopiaEnCurso::Siguiente(TRecordSet& bloque)
{
    int numero = -1;
    {
        std::unique_lock lock(mutex_);
        while (siguiente_ >= bloques_.size() || bloques_[siguiente_] < 0) {
            if (hecho_) {
                if (error_.Hay()) error_.Relanzar();
                if (otroCamino_)
                    throw EDatabaseError(
                        QStringLiteral("La consulta agrupada trajo un número que no se puede leer."));
                if (recibidas_ != filas_)
                    throw EDatabaseError(QStringLiteral("El servidor envió %1 filas agrupadas y "
                                                        "había contado %2.")
                                             .arg(recibidas_)
                                             .arg(filas_));
                if (siguiente_ > 0 || !bloques_.empty()) return false;
                ++siguiente_;
                bloque = modelo_;   // no rows: the columns
                return true;
            }
            // The reader's stop ends the COPY; its error then comes as the COPY's.
            if (Interrupcion::Solicitada()) parar_ = true;
            cambio_.wait_for(lock, std::chrono::milliseconds(50));
        }
        numero = bloques_[siguiente_++];
    }
    bloque = deposito_->Copia(numero);
    return true;
}

// Whether any date-time of the result is one the decoder does not read as the driver would
// (finer than a millisecond, infinite, before Christ), as an aggregate of the columns' names.
QByteArray FechasAjenas(const TRecordSet& columnas)
{
    QByteArrayList condiciones;
    for (int c = 0; c < columnas.ColumnCount(); ++c) {
        if (StorageKindOf(columnas.Column(c).DataType) != TStorageKind::DateTime) continue;
        const QByteArray n = '"' + columnas.Column(c).Name.toUtf8().replace('"', "\"\"") + '"';
        condiciones << "(" + n + " <> date_trunc('milliseconds', " + n + ") OR NOT isfinite(" + n
                           + ") OR " + n + " < TIMESTAMP '0001-01-01')";
    }
    return condiciones.isEmpty() ? QByteArray("false")
                                 : "COALESCE(bool_or(" + condiciones.join(" OR ") + "), false)";
}

// The cursor of a COPY that goes on: the columns described and the COPY started on a connection
// of its own, the rows counted on `principal` meanwhile; nothing where a connection of its own
// would not see what `principal` sees.
std::unique_ptr<ICursorFilas> CopiaEnCurso(PGconn* principal, const QString& texto)
{
    if (PQtransactionStatus(principal) != PQTRANS_IDLE) return nullptr;   // its own changes
    TEspera espera(principal);
    const QByteArray consulta = texto.toUtf8();
    TRecordSet columnas = Describir(principal, consulta, espera);
    const QByteArray fechasAjenas = FechasAjenas(columnas);
    PGconn* propia = Conectar(principal, espera);
    if (!propia) return nullptr;
    QByteArray instantanea;
    try {
        TEspera suya(propia);
        Sentencia(propia, suya, "START TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        instantanea = Valor(Sentencia(propia, suya, "SELECT pg_export_snapshot()"));
    } catch (const EDatabaseError&) {
        PQfinish(propia);
        return nullptr;   // no snapshot to share (a standby): the usual road
    } catch (...) {
        PQfinish(propia);
        throw;
    }
    auto cursor = std::make_unique<TCopiaEnCurso>(propia, consulta, std::move(columnas));
    // The count sees the rows the COPY sends: the same snapshot, read-only.
    const auto cerrar = qScopeGuard([principal] { Deshacer(principal); });
    Sentencia(principal, espera, "START TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (instantanea.isEmpty() || instantanea.contains('\'') || instantanea.contains('\\'))
        throw EDatabaseError(QStringLiteral("El servidor dio una instantánea ilegible."));
    Sentencia(principal, espera, "SET TRANSACTION SNAPSHOT '" + instantanea + "'");
    const TResultadoPropio cuenta = Sentencia(
        principal, espera,
        "SELECT count(*), " + fechasAjenas + " FROM (" + consulta + ") AS agrupadas");
    // Date-times the decoder leaves to the driver: the whole result takes the driver's road.
    if (Valor(cuenta, 0, 1) == "t") throw TOtroCamino();
    cursor->Contadas(Valor(cuenta).toInt());
    return cursor;
}

}  // namespace

namespace {

// The open connection's own PGconn, the driver's pending result read; null where it has none.
PGconn* Conexion(TDirectDatabase& db)
{
    db.Open();
    PGconn* conexion = ConexionPostgres(db);
    if (!conexion || PQstatus(conexion) != CONNECTION_OK) return nullptr;
    LeerFinalPendiente(conexion);
    return conexion;
}

// The connection's PGconn, ready for the grouped query's COPY, and its text with the values in
// it; nothing where this road does not apply.
std::optional<std::pair<PGconn*, QString>> Preparar(TDirectDatabase& db, const QString& sql,
                                                    const TParams& params)
{
    if (!db.IsDriver(QLatin1String("PG")) || !ConsultaPartida::EsAgrupado(sql, params))
        return std::nullopt;
    const std::optional<QString> texto = ConValores(sql, params);
    if (!texto) return std::nullopt;
    PGconn* conexion = Conexion(db);
    if (!conexion || PQtransactionStatus(conexion) == PQTRANS_ACTIVE) return std::nullopt;
    return std::pair{conexion, *texto};
}

// One query of a batch: its text with numbered placeholders and its values as libpq sends
// them (a null pointer for Null).
struct TEntrada {
    size_t Indice = 0;
    QByteArray Texto;
    std::vector<QByteArray> Valores;
    std::vector<const char*> Punteros;
};

// The entry of `sql` with `params`, as Qt's driver would bind them (a whole number or a text
// as its literal); nothing for any other kind of value, a parameter not given, or several
// statements.
std::optional<TEntrada> Entrada(size_t indice, const QString& sql, const TParams& params)
{
    TEntrada e;
    e.Indice = indice;
    QStringList orden;
    try {
        e.Texto = SqlText::ToNumbered(SqlText::SingleStatement(sql), orden).toUtf8();
    } catch (const Exception&) {
        return std::nullopt;
    }
    for (const QString& nombre : orden) {
        const TParam* p = params.FindParam(nombre);
        if (!p) return std::nullopt;
        if (p->IsNull()) {
            e.Valores.emplace_back();
            continue;
        }
        if (StorageKindOf(p->DataType()) == TStorageKind::Integer)
            e.Valores.push_back(QByteArray::number(p->Value().toInt64()));
        else if (IsTextType(p->DataType()))
            e.Valores.push_back(p->Value().toString().toUtf8());
        else
            return std::nullopt;
    }
    for (const QByteArray& v : e.Valores) e.Punteros.push_back(v.isNull() ? nullptr : v.constData());
    return e;
}

// The rows of a query's result, typed as Qt's driver types them; TOtroCamino where it would
// read a column or value otherwise.
TRecordSet Filas(const PGresult* r)
{
    TRecordSet rs;
    for (int c = 0; c < PQnfields(r); ++c) {
        const std::optional<TColumnInfo> info = Columna(r, c);
        if (!info) throw TOtroCamino();
        rs.AddColumn(*info);
    }
    for (int f = 0; f < PQntuples(r); ++f) {
        for (int c = 0; c < PQnfields(r); ++c) {
            if (PQgetisnull(r, f, c))
                rs.AppendNull(c);
            else
                Agregar(rs, c, QByteArrayView(PQgetvalue(r, f, c), PQgetlength(r, f, c)));
        }
        rs.EndRow();
    }
    return rs;
}

// Queries a round of the pipeline sends at most: their texts and answers stay well inside the
// socket's buffers, so neither side waits for the other to read.
constexpr size_t ConsultasPorRonda = 64;

// Reads a round's answers up to its synchronisation: each query's results end at a null;
// `respuesta` gets them with the query's place in the round. False where the server failed a
// query (the rest of the round then only reports that).
bool LeerRonda(PGconn* c, TEspera& espera, size_t enviadas,
               const std::function<void(size_t, const PGresult*)>& respuesta)
{
    bool bien = true;
    for (size_t consulta = 0;;) {
        while (PQisBusy(c)) espera.Esperar();
        PGresult* r = PQgetResult(c);
        if (!r) {
            // A connection that broke answers nulls only.
            if (++consulta > enviadas) espera.Fallar(PQerrorMessage(c));
            continue;
        }
        const TResultado guarda(r);
        switch (PQresultStatus(r)) {
        case PGRES_PIPELINE_SYNC: return bien;
        case PGRES_TUPLES_OK: case PGRES_COMMAND_OK: respuesta(consulta, r); break;
        default: bien = false;
        }
    }
}

// The batch in rounds between a read-only transaction's start and its ROLLBACK, in pipeline
// mode; each result read as the driver's goes to `cada`. Stops at the first failed round. A
// round is always read to its end, so the connection leaves pipeline mode with nothing
// pending; an error of `cada` is raised again after that.
void EnRondas(PGconn* c, TEspera& espera, const std::vector<TEntrada>& entradas,
              const std::function<void(size_t, TRecordSet&&)>& cada)
{
    for (size_t desde = 0; desde < entradas.size(); desde += ConsultasPorRonda) {
        const size_t hasta = std::min(entradas.size(), desde + ConsultasPorRonda);
        const bool primera = desde == 0, ultima = hasta == entradas.size();
        size_t enviadas = 0;
        const auto enviar = [&](const char* sql, const TEntrada* e = nullptr) {
            if (!PQsendQueryParams(c, sql, e ? int(e->Punteros.size()) : 0, nullptr,
                                   e ? e->Punteros.data() : nullptr, nullptr, nullptr, 0))
                espera.Fallar(PQerrorMessage(c));
            ++enviadas;
        };
        if (primera) enviar("START TRANSACTION READ ONLY");
        for (size_t i = desde; i < hasta; ++i) enviar(entradas[i].Texto.constData(), &entradas[i]);
        if (ultima) enviar("ROLLBACK");
        if (!PQpipelineSync(c)) espera.Fallar(PQerrorMessage(c));
        const size_t primeraEntrada = primera ? 1 : 0;
        TErrorCapturado error;
        const bool bien = LeerRonda(c, espera, enviadas, [&](size_t consulta, const PGresult* r) {
            if (error.Hay() || consulta < primeraEntrada || consulta - primeraEntrada >= hasta - desde ||
                PQresultStatus(r) != PGRES_TUPLES_OK)
                return;
            try {
                cada(entradas[desde + consulta - primeraEntrada].Indice, Filas(r));
            } catch (const TOtroCamino&) {
                // Read otherwise by the driver: its own query runs it.
            } catch (...) {
                error.Capturar();
            }
        });
        error.Relanzar();
        if (!bien) return;
    }
}

}  // namespace

std::optional<TRecordSet> Ejecutar(TDirectDatabase& db, const QString& sql, const TParams& params)
{
    const auto listo = Preparar(db, sql, params);
    if (!listo) return std::nullopt;
    try {
        return Copiar<TRecordSet>(listo->first, listo->second);
    } catch (const TOtroCamino&) {
        return std::nullopt;
    }
}

std::unique_ptr<ICursorFilas> AbrirCursor(TDirectDatabase& db, const QString& sql,
                                          const TParams& params)
{
    const auto listo = Preparar(db, sql, params);
    if (!listo) return nullptr;
    try {
        if (auto cursor = CopiaEnCurso(listo->first, listo->second)) return cursor;
        return Copiar<std::unique_ptr<ICursorFilas>>(listo->first, listo->second);
    } catch (const TOtroCamino&) {
        return nullptr;
    }
}

bool Varias(TDirectDatabase& db, const std::vector<std::pair<QString, TParams>>& consultas,
            const std::function<void(size_t, TRecordSet&&)>& cada)
{
    if (consultas.empty() || !db.IsDriver(QLatin1String("PG"))) return false;
    PGconn* c = Conexion(db);
    if (!c || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
    std::vector<TEntrada> entradas;
    for (size_t i = 0; i < consultas.size(); ++i)
        if (std::optional<TEntrada> e = Entrada(i, consultas[i].first, consultas[i].second))
            entradas.push_back(std::move(*e));
    if (entradas.empty()) return true;
    if (!PQenterPipelineMode(c)) return false;
    TEspera espera(c);
    // What ends the batch early leaves a working connection as it was found: out of pipeline
    // mode and of the transaction (a broken one is the driver's to find).
    const auto fin = qScopeGuard([c] {
        PQexitPipelineMode(c);
        const PGTransactionStatusType estado = PQtransactionStatus(c);
        if (PQstatus(c) == CONNECTION_OK && (estado == PQTRANS_INTRANS || estado == PQTRANS_INERROR))
            Deshacer(c);
    });
    EnRondas(c, espera, entradas, cada);
    if (Interrupcion::Solicitada()) throw EAbort(Interrupcion::SMsgInterrumpida);
    return true;
}

}  // namespace ConsultaPostgres
