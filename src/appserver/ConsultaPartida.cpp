// SPDX-License-Identifier: Apache-2.0
#include "ConsultaPartida.h"

#include "platform/Descriptores.h"
#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"
#include "platform/Memoria.h"
#include "platform/Paralelo.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DepositoBloques.h"
#include "suite/data/Interrupcion.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace ConsultaPartida {

namespace {

constexpr double MilisegundosPorDia = 86400000.0;
constexpr int MaxTramos = 48;
constexpr int ColumnasOrden = 5;  // the grouping columns before FEC_PROC
constexpr int ColumnaFecha = 5;   // FEC_PROC

// What a connection may hold open: the file and its journal or log, and two temporary files for
// each task of its sorter (itself and each helper thread); and what the rest of the run needs
// (the output file, the lookups, the report).
constexpr int DescriptoresPorConexion = 2;
constexpr int DescriptoresPorTareaDeOrden = 2;
constexpr int DescriptoresReservados = 16;

const QString ParamDesde = QStringLiteral("P_FEC_INIC");
const QString ParamHasta = QStringLiteral("P_FEC_FINA");

bool MismoInstante(TDateTime a, TDateTime b)
{
    return std::llround((a - b) * MilisegundosPorDia) == 0;
}

QString Normalizado(const QString& sql)
{
    QString s = sql.simplified().toUpper();
    s.replace(QStringLiteral("SUM ("), QStringLiteral("SUM("));
    return s;
}

}  // namespace

QVector<TTramo> Tramos(TDateTime desde, TDateTime hasta, int maxTramos)
{
    QVector<TTramo> tramos;
    // Before 30 December 1899 a day's time counts the other way on the number line: such a
    // range is left whole.
    if (!(hasta > desde) || !(desde >= 0) || !std::isfinite(hasta)) return tramos;
    const double primerDia = std::floor(desde), ultimoDia = std::floor(hasta);
    const int dias = static_cast<int>(ultimoDia - primerDia);
    const int n = std::min(maxTramos, dias / DiasPorTramo);
    if (n < 2) return tramos;
    TDateTime inicio = desde;
    for (int k = 1; k < n; ++k) {
        // The millisecond before the day begins: "... 23:59:59.999" as the bound text.
        const double dia = primerDia + std::round(double(k) * dias / n);
        const TDateTime limite = dia - 1.0 / MilisegundosPorDia;
        if (!(limite > inicio) || !(limite < hasta)) continue;
        tramos.push_back({inicio, limite});
        inicio = limite;
    }
    tramos.push_back({inicio, hasta});
    if (tramos.size() < 2) tramos.clear();
    return tramos;
}

bool EsAgrupado(const QString& sql, const TParams& params)
{
    static const QString columnas = QStringLiteral(
        "TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, "
        "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN");
    static const QString inicio = QStringLiteral("SELECT ") + columnas +
                                  QStringLiteral(
                                      ", SUM(VAL_TRAN) AS VAL_TRAN FROM "
                                      "NM_NCMOV WHERE (FEC_PROC >= "
                                      ":P_FEC_INIC) AND (FEC_PROC <= "
                                      ":P_FEC_FINA)");
    static const QString fin = QStringLiteral(" GROUP BY ") + columnas;
    const QString s = Normalizado(sql);
    if (s != inicio + fin && s != inicio + QStringLiteral(" AND (COD_EMPR = :P_COD_EMPR)") + fin)
        return false;
    for (const QString& nombre : {ParamDesde, ParamHasta}) {
        const TParam* p = params.FindParam(nombre);
        if (!p || StorageKindOf(p->DataType()) != TStorageKind::DateTime || p->IsNull())
            return false;
    }
    return true;
}

// FEC_PROC as the date-time the dataset's field reads: stored text is parsed on the piece's
// thread rather than for every row on the caller's, and it holds less.
void FechaComoDateTime(TRecordSet& pieza, int colFecha)
{
    if (pieza.ColumnCount() > colFecha &&
        StorageKindOf(pieza.Column(colFecha).DataType) != TStorageKind::DateTime)
        pieza.ConvertColumn(colFecha, ftDateTime);
}

void QuitarFilasDelLimite(TRecordSet& pieza, const TTramo& tramo, int colFecha)
{
    const auto delLimite = [&](int f) {
        return !pieza.IsNull(f, colFecha) && MismoInstante(pieza.AsDateTime(f, colFecha), tramo.Hasta);
    };
    int f = 0;
    while (f < pieza.RowCount() && !delLimite(f)) ++f;
    if (f == pieza.RowCount()) return;   // nearly always: nothing is stamped at the bound
    TRecordSet propias = Modelo(pieza);
    for (f = 0; f < pieza.RowCount(); ++f)
        if (!delLimite(f)) propias.AppendRow(pieza, f);
    pieza = std::move(propias);
}

TRecordSet Modelo(const TRecordSet& filas)
{
    TRecordSet modelo;
    for (int c = 0; c < filas.ColumnCount(); ++c) modelo.AddColumn(filas.Column(c));
    return modelo;
}

TClaves::TClaves(int columnas) : columnas_(columnas), rangos_(size_t(columnas)) {}

void TClaves::Anotar(const TRecordSet& bloque)
{
    if (bloque.ColumnCount() < columnas_) textos_ = false;
    for (int c = 0; textos_ && c < columnas_; ++c) {
        if (StorageKindOf(bloque.Column(c).DataType) != TStorageKind::Text) {
            textos_ = false;
            break;
        }
        QHash<QByteArray, uint64_t>& textos = rangos_[size_t(c)];
        QByteArrayView anterior;   // the rows are sorted: a text mostly repeats the last one
        bool hay = false;
        for (int f = 0; f < bloque.RowCount(); ++f) {
            QByteArrayView texto;
            if (bloque.IsNull(f, c) || !bloque.Utf8View(f, c, texto) || (hay && texto == anterior))
                continue;
            textos.insert(texto.toByteArray(), 0);
            anterior = texto;
            hay = true;
        }
    }
}

void TClaves::Unir(const TClaves& otra)
{
    textos_ = textos_ && otra.textos_;
    for (int c = 0; textos_ && c < columnas_; ++c)
        for (auto t = otra.rangos_[size_t(c)].keyBegin(); t != otra.rangos_[size_t(c)].keyEnd(); ++t)
            rangos_[size_t(c)].insert(*t, 0);
}

bool TClaves::Cerrar()
{
    if (!textos_) return false;
    desplazamiento_.assign(size_t(columnas_), 0);
    int bits = 0;
    for (int c = columnas_ - 1; c >= 0; --c) {
        QHash<QByteArray, uint64_t>& rango = rangos_[size_t(c)];
        std::vector<QByteArray> textos(rango.keyBegin(), rango.keyEnd());
        std::sort(textos.begin(), textos.end(), [](const QByteArray& a, const QByteArray& b) {
            const int cmp = std::memcmp(a.constData(), b.constData(),
                                        size_t(std::min(a.size(), b.size())));
            return cmp != 0 ? cmp < 0 : a.size() < b.size();
        });
        for (size_t i = 0; i < textos.size(); ++i) rango[textos[i]] = i + 1;
        desplazamiento_[size_t(c)] = bits;
        bits += std::bit_width(static_cast<uint64_t>(textos.size()));
    }
    return bits <= 64;
}

void TClaves::Calcular(const TRecordSet& bloque, std::vector<uint64_t>& claves) const
{
    claves.assign(size_t(bloque.RowCount()), 0);
    for (int c = 0; c < columnas_; ++c) {
        const QHash<QByteArray, uint64_t>& rango = rangos_[size_t(c)];
        QByteArrayView anterior;
        uint64_t rangoAnterior = 0;
        for (int f = 0; f < bloque.RowCount(); ++f) {
            QByteArrayView texto;
            if (bloque.IsNull(f, c) || !bloque.Utf8View(f, c, texto)) continue;
            if (rangoAnterior == 0 || texto != anterior) {
                rangoAnterior = rango.value(QByteArray::fromRawData(texto.data(), texto.size()));
                anterior = texto;
            }
            claves[size_t(f)] |= rangoAnterior << desplazamiento_[size_t(c)];
        }
    }
}

TMezcla::TMezcla(std::vector<TFuente> fuentes, int columnas)
    : fuentes_(std::move(fuentes)), bloques_(fuentes_.size()), filas_(fuentes_.size(), 0),
      columnas_(columnas)
{
}

bool TMezcla::Cargar(int p)
{
    TBloque& bloque = bloques_[size_t(p)];
    do
        bloque = fuentes_[size_t(p)]();
    while (bloque.Filas && bloque.Filas->RowCount() == 0);
    filas_[size_t(p)] = 0;
    return bloque.Filas != nullptr;
}

bool TMezcla::Despues(int p, int q) const
{
    const TBloque& a = bloques_[size_t(p)];
    const TBloque& b = bloques_[size_t(q)];
    const int fa = filas_[size_t(p)], fb = filas_[size_t(q)];
    int cmp;
    if (a.Claves && b.Claves) {
        const uint64_t ka = (*a.Claves)[size_t(fa)], kb = (*b.Claves)[size_t(fb)];
        cmp = ka < kb ? -1 : ka > kb ? 1 : 0;
    } else {
        cmp = TRecordSet::CompareRows(*a.Filas, fa, *b.Filas, fb, columnas_);
    }
    return cmp != 0 ? cmp > 0 : p > q;
}

int TMezcla::Tomar(int maximo, const TTomar& tomar)
{
    const auto despues = [this](int p, int q) { return Despues(p, q); };
    if (!iniciado_) {
        iniciado_ = true;
        for (int p = 0; p < int(fuentes_.size()); ++p)
            if (Cargar(p)) monton_.push_back(p);
        std::make_heap(monton_.begin(), monton_.end(), despues);
    }
    int tomadas = 0;
    while (tomadas < maximo) {
        if (actual_ < 0) {
            if (monton_.empty()) break;
            std::pop_heap(monton_.begin(), monton_.end(), despues);
            actual_ = monton_.back();
            monton_.pop_back();
        }
        const int p = actual_;
        tomar(p, *bloques_[size_t(p)].Filas, filas_[size_t(p)]);
        ++tomadas;
        if (++filas_[size_t(p)] == bloques_[size_t(p)].Filas->RowCount() && !Cargar(p)) {
            actual_ = -1;
        } else if (!monton_.empty() && despues(p, monton_.front())) {
            monton_.push_back(p);
            std::push_heap(monton_.begin(), monton_.end(), despues);
            actual_ = -1;
        }
    }
    return tomadas;
}

TRecordSet Mezclar(std::vector<TRecordSet>& pieces, const QVector<TTramo>& tramos, int colFecha,
                   int columnasOrden)
{
    const int n = static_cast<int>(pieces.size());
    // The rows at the bound a piece shares with the next are that one's.
    EnParalelo(n, [&](int p) {
        if (p + 1 < n) QuitarFilasDelLimite(pieces[size_t(p)], tramos[p], colFecha);
    });
    // The keys packed where they fit (each piece's texts noted on a thread of its own).
    std::vector<TClaves> porPieza(static_cast<size_t>(n), TClaves(columnasOrden));
    EnParalelo(n, [&](int p) { porPieza[size_t(p)].Anotar(pieces[size_t(p)]); });
    TClaves claves(columnasOrden);
    for (const TClaves& c : porPieza) claves.Unir(c);
    porPieza.clear();
    const bool empaquetadas = claves.Cerrar();
    std::vector<std::vector<uint64_t>> clavesPieza(static_cast<size_t>(n));
    if (empaquetadas)
        EnParalelo(n, [&](int p) { claves.Calcular(pieces[size_t(p)], clavesPieza[size_t(p)]); });
    std::vector<TMezcla::TFuente> fuentes;
    size_t total = 0;
    for (int p = 0; p < n; ++p) {
        total += size_t(pieces[size_t(p)].RowCount());
        fuentes.push_back([bloque = TMezcla::TBloque{&pieces[size_t(p)],
                                                     empaquetadas ? &clavesPieza[size_t(p)] : nullptr},
                           dado = false]() mutable {
            return std::exchange(dado, true) ? TMezcla::TBloque{} : bloque;
        });
    }
    std::vector<TRecordSet::TRowOf> orden;
    orden.reserve(total);
    TMezcla(std::move(fuentes), columnasOrden)
        .Tomar(std::numeric_limits<int>::max(), [&](int p, const TRecordSet&, int fila) {
            orden.push_back({p, fila});
        });
    return TRecordSet::Merged(std::move(pieces), std::move(orden));
}

namespace {

// Runs pieza(i, hilo) for every piece on `hilos` threads (0: one per piece; fewer where the
// system refuses threads) and raises a piece's error again on this thread: a stop first, then
// the first in piece order. After an error no piece not yet started is started.
void EjecutarPiezas(int n, int hilos, const std::function<void(int pieza, int hilo)>& pieza)
{
    std::vector<TErrorCapturado> fallos(static_cast<size_t>(n));
    // Each thread takes the next piece not yet taken, so a piece with more rows than the
    // others does not leave processors idle.
    std::atomic<int> siguiente{0};
    // The caller's own stop (a network call's) reaches the pieces too.
    const std::atomic<bool>* bandera = Interrupcion::BanderaHilo();
    const auto trabajar = [&](int hilo) {
        const Interrupcion::TAmbito ambito(bandera);
        for (int i = siguiente++; i < n; i = siguiente++) {
            try {
                pieza(i, hilo);
            } catch (...) {
                fallos[size_t(i)].Capturar();
                siguiente = n;  // the run has failed: no piece is taken after this one
            }
        }
    };
    {
        std::vector<std::jthread> trabajadores;
        try {
            for (int h = 0; h < (hilos > 0 ? std::min(hilos, n) : n); ++h)
                trabajadores.emplace_back(trabajar, h);
        } catch (const std::system_error&) {
            // A limit on threads: the threads started take every piece; without one, this
            // thread does.
        }
        if (trabajadores.empty()) trabajar(0);
    }
    // A stop ends every piece; it is reported as a stop even where a piece failed on it first
    // and no other was left to see it.
    const bool fallo = std::any_of(fallos.begin(), fallos.end(),
                                   [](const TErrorCapturado& f) { return f.Hay(); });
    if (fallo && Interrupcion::Solicitada()) throw EAbort(Interrupcion::SMsgInterrumpida);
    for (const TErrorCapturado& f : fallos)
        if (f.Tipo() == TErrorCapturado::TTipo::Abort) f.Relanzar();
    for (const TErrorCapturado& f : fallos) f.Relanzar();
}

// The merged rows of pieces kept in a deposit, a block at a time. The merge runs ahead on a
// thread of its own (at most `Adelante` blocks), so the reader's work on one block and the
// merge of the next overlap; where no thread can be had it runs on the reader's.
class TCursorMezcla final : public ICursorFilas {
public:
    TCursorMezcla(std::shared_ptr<const TDepositoBloques> deposito,
                  std::vector<std::vector<int>> bloques, TRecordSet modelo, int filas,
                  int columnas, std::optional<TClaves> claves, int filasPorBloque)
        : deposito_(std::move(deposito)), bloques_(std::move(bloques)), modelo_(std::move(modelo)),
          filas_(filas), columnas_(columnas), claves_(std::move(claves)),
          filasPorBloque_(filasPorBloque)
    {
        Arrancar();
    }
    ~TCursorMezcla() override { Parar(); }

    int Filas() const override { return filas_; }

    bool Siguiente(TRecordSet& bloque) override
    {
        if (!hilo_.joinable()) {
            if (fin_) return false;
            fin_ = !Producir(bloque);
            return !fin_;
        }
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return !listos_.empty() || fin_; });
        if (listos_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return false;
        }
        bloque = std::move(listos_.front());
        listos_.pop_front();
        cv_.notify_all();
        return true;
    }

    void Reiniciar() override
    {
        Parar();
        Arrancar();
    }

private:
    static constexpr size_t Adelante = 1;

    void Arrancar()
    {
        actuales_.assign(bloques_.size(), nullptr);
        clavesActuales_.assign(bloques_.size(), {});
        std::vector<TMezcla::TFuente> fuentes;
        for (size_t p = 0; p < bloques_.size(); ++p)
            fuentes.push_back([this, p, siguiente = size_t(0)]() mutable -> TMezcla::TBloque {
                if (siguiente == bloques_[p].size()) return {};
                // Held by the block being gathered too, while it takes rows from it.
                actuales_[p] = deposito_->Leer(bloques_[p][siguiente++]);
                if (!claves_) return {actuales_[p].get(), nullptr};
                claves_->Calcular(*actuales_[p], clavesActuales_[p]);
                return {actuales_[p].get(), &clavesActuales_[p]};
            });
        mezcla_.emplace(std::move(fuentes), columnas_);
        dados_ = 0;
        fin_ = parar_ = false;
        error_ = nullptr;
        try {
            hilo_ = std::thread([this] { Adelantar(); });
        } catch (const std::system_error&) {
            // No thread: Siguiente merges each block itself.
        }
    }

    void Parar()
    {
        if (!hilo_.joinable()) return;
        {
            const std::lock_guard lock(m_);
            parar_ = true;
        }
        cv_.notify_all();
        hilo_.join();
        listos_.clear();
    }

    // The next merged block; false once the rows are exhausted (the first block is always
    // given, with the columns).
    bool Producir(TRecordSet& bloque)
    {
        // The block's rows as (piece block, row), the piece blocks they come from held until
        // the rows are gathered column by column.
        std::vector<std::shared_ptr<const TRecordSet>> retenidos;
        std::vector<const TRecordSet*> fuentes;
        std::vector<TRecordSet::TRowOf> orden;
        orden.reserve(size_t(std::min(filasPorBloque_, filas_)));
        std::vector<int> indice(bloques_.size(), -1);
        const int n = mezcla_->Tomar(filasPorBloque_, [&](int p, const TRecordSet& pieza, int fila) {
            int& i = indice[size_t(p)];
            if (i < 0 || fuentes[size_t(i)] != &pieza) {
                retenidos.push_back(actuales_[size_t(p)]);
                fuentes.push_back(&pieza);
                i = int(fuentes.size() - 1);
            }
            orden.push_back({i, fila});
        });
        if (n == 0 && dados_ > 0) return false;   // the end: its caller marks it
        ++dados_;
        bloque = n == 0 ? modelo_ : TRecordSet::Gather(fuentes, orden);
        return true;
    }

    void Adelantar()
    {
        try {
            for (;;) {
                {
                    std::unique_lock lock(m_);
                    cv_.wait(lock, [&] { return listos_.size() < Adelante || parar_; });
                    if (parar_) return;
                }
                TRecordSet bloque;
                const bool hay = Producir(bloque);
                const std::lock_guard lock(m_);
                if (hay) listos_.push_back(std::move(bloque));
                if (!hay) break;
                cv_.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(m_);
            error_ = std::current_exception();
        }
        const std::lock_guard lock(m_);
        fin_ = true;
        cv_.notify_all();
    }

    std::shared_ptr<const TDepositoBloques> deposito_;
    std::vector<std::vector<int>> bloques_;   // each piece's blocks in the deposit, in order
    TRecordSet modelo_;                       // the columns
    int filas_, columnas_;
    std::optional<TClaves> claves_;           // where the keys fit in 64 bits
    int filasPorBloque_;
    std::vector<std::shared_ptr<const TRecordSet>> actuales_;   // the block the merge reads now
    std::vector<std::vector<uint64_t>> clavesActuales_;
    std::optional<TMezcla> mezcla_;
    int dados_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<TRecordSet> listos_;
    bool fin_ = false, parar_ = false;
    std::exception_ptr error_;
    std::thread hilo_;
};

}  // namespace

TRecordSet EjecutarTramos(const QVector<TTramo>& tramos, const TPieza& pieza, int colFecha,
                          int columnasOrden, int hilos, const std::function<void()>& antesDeMezclar)
{
    std::vector<TRecordSet> pieces(tramos.size());
    EjecutarPiezas(int(tramos.size()), hilos,
                   [&](int i, int hilo) { pieces[size_t(i)] = pieza(tramos[i], hilo); });
    if (antesDeMezclar) antesDeMezclar();
    // The pieces' statements are done: what they held goes back to the system now, before the
    // lines add theirs, rather than staying in the process's footprint.
    DevolverMemoriaLibre();
    return Mezclar(pieces, tramos, colFecha, columnasOrden);
}

std::unique_ptr<ICursorFilas> EjecutarTramosEnBloques(const QVector<TTramo>& tramos,
                                                      const TPiezaEnBloques& pieza, int colFecha,
                                                      int columnasOrden, int hilos,
                                                      const std::function<void()>& antesDeMezclar,
                                                      int filasPorBloque)
{
    const int n = int(tramos.size());
    auto deposito = std::make_shared<TDepositoBloques>();
    std::vector<std::vector<int>> bloques(static_cast<size_t>(n));
    std::vector<TRecordSet> modelos(static_cast<size_t>(n));
    std::vector<TClaves> claves(static_cast<size_t>(n), TClaves(columnasOrden));
    std::atomic<int> filas{0};
    EjecutarPiezas(n, hilos, [&](int i, int hilo) {
        pieza(tramos[i], hilo, [&, i](TRecordSet&& bloque) {
            FechaComoDateTime(bloque, colFecha);
            if (i + 1 < n) QuitarFilasDelLimite(bloque, tramos[i], colFecha);
            if (modelos[size_t(i)].ColumnCount() == 0) modelos[size_t(i)] = Modelo(bloque);
            if (bloque.RowCount() == 0) return;
            claves[size_t(i)].Anotar(bloque);
            filas += bloque.RowCount();
            bloque.Squeeze();
            bloques[size_t(i)].push_back(deposito->Agregar(std::move(bloque)));
        });
    });
    if (antesDeMezclar) antesDeMezclar();
    std::optional<TClaves> todas(std::in_place, columnasOrden);
    for (const TClaves& c : claves) todas->Unir(c);
    claves.clear();
    if (!todas->Cerrar()) todas.reset();
    DevolverMemoriaLibre();
    // A month's rows in a few blocks rather than one or two large ones: less held at once.
    filasPorBloque = std::clamp(filas.load() / 4, std::min(4096, filasPorBloque), filasPorBloque);
    return std::make_unique<TCursorMezcla>(std::move(deposito), std::move(bloques),
                                           std::move(*std::find_if(modelos.begin(), modelos.end() - 1,
                                               [](const TRecordSet& m) { return m.ColumnCount() > 0; })),
                                           filas.load(), columnasOrden, std::move(todas),
                                           filasPorBloque);
}

namespace {

// The descriptors this process may still open, as many as needed where there is no limit.
long DescriptoresLibres()
{
    const std::optional<TDescriptores> d = Descriptores();
    return d ? d->Libres() - DescriptoresReservados : std::numeric_limits<long>::max();
}

struct TReparto {
    int Conexiones = 0;    // pieces at once
    int HilosOrden = 0;    // sorter helper threads of each
};

// As many pieces at once as processors, each sorter with helper threads only for spare
// processors, within the descriptors: fewer helpers first, then fewer pieces. The guard
// connection counts too.
TReparto Repartir(int procesadores, int piezas)
{
    const long libres = DescriptoresLibres();
    for (int n = std::min(procesadores, piezas); n >= 2; --n)
        for (int h = std::clamp(procesadores / n - 1, 0, 4); h >= 0; --h)
            if (DescriptoresPorConexion +
                    long(n) * (DescriptoresPorConexion + DescriptoresPorTareaDeOrden * (h + 1)) <=
                libres)
                return {n, h};
    return {};
}

// `cuantos` connections on the file `db` opened, opened here and never creating a file, each in
// a read transaction begun while a guard connection holds the write lock, so that all read one
// state of the database; none when that cannot be had.
std::vector<std::unique_ptr<TDirectDatabase>> Lectores(TDirectDatabase& db, int cuantos)
{
    std::vector<std::unique_ptr<TDirectDatabase>> lectores;
    try {
        db.Open();
        const std::optional<TIdentidadArchivo> archivo = db.ArchivoAbierto();
        if (!archivo) return {};
        QStringList parametros = db.Params();
        parametros << QStringLiteral("OpenMode=ReadWrite");
        const auto abrir = [&] {
            auto conexion = std::make_unique<TDirectDatabase>();
            conexion->setObjectName(db.Name() + QStringLiteral("Tramo"));
            conexion->SetParams(parametros);
            conexion->Open();
            if (conexion->ArchivoAbierto() != archivo) conexion.reset();  // another file now
            return conexion;
        };
        const std::unique_ptr<TDirectDatabase> guarda = abrir();
        if (!guarda) return {};
        // Writers wait (or write beside the readers in WAL) from here until every reader has
        // begun: they all begin on the state the guard holds.
        guarda->ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
        for (int i = 0; i < cuantos; ++i) {
            std::unique_ptr<TDirectDatabase> lector = abrir();
            if (!lector) return {};
            lector->ExecSQL(QStringLiteral("BEGIN"));
            (void)lector->Query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), TParams());
            lectores.push_back(std::move(lector));
        }
        guarda->ExecSQL(QStringLiteral("ROLLBACK"));
    } catch (const EDatabaseError&) {
        // Locked past the busy timeout, a read-only file, no descriptor left: the single query.
        return {};
    }
    return lectores;
}

}  // namespace

namespace {

// What the split needs, made ready: the pieces and a reader connection for each thread, each
// with its sorter's helper threads.
struct TPreparacion {
    QVector<TTramo> Tramos;
    std::vector<std::unique_ptr<TDirectDatabase>> Lectores;
};

std::optional<TPreparacion> Preparar(TDirectDatabase& db, const QString& sql,
                                     const TParams& params)
{
    if (qEnvironmentVariable("ZELMOR_AGRUPADO_UNICO") == QLatin1String("1") ||
        !db.IsDriver(QLatin1String("SQLite")) ||
        !EsAgrupado(sql, params))
        return std::nullopt;
    // Three pieces per processor, when there are two or more: a whole number of rounds, and
    // pieces short enough for those that run long to even out.
    const int procesadores = HilosDisponibles(MaxTramos);
    const int maxTramos = procesadores < 2 ? 1 : std::min(3 * procesadores, MaxTramos);
    TPreparacion p;
    p.Tramos = Tramos(params.ParamByName(ParamDesde).AsDateTime(),
                      params.ParamByName(ParamHasta).AsDateTime(), maxTramos);
    if (p.Tramos.size() < 2) return std::nullopt;
    const TReparto reparto = Repartir(procesadores, int(p.Tramos.size()));
    if (reparto.Conexiones < 2) return std::nullopt;
    p.Lectores = Lectores(db, reparto.Conexiones);
    if (p.Lectores.empty()) return std::nullopt;
    for (const auto& lector : p.Lectores)
        lector->ExecSQL(QStringLiteral("PRAGMA threads = %1").arg(reparto.HilosOrden));
    return p;
}

TParams DelTramo(const TParams& params, const TTramo& t)
{
    TParams p = params;
    p.ParamByName(ParamDesde).SetAsDateTime(t.Desde);
    p.ParamByName(ParamHasta).SetAsDateTime(t.Hasta);
    return p;
}

}  // namespace

std::optional<TRecordSet> Ejecutar(TDirectDatabase& db, const QString& sql, const TParams& params)
{
    std::optional<TPreparacion> p = Preparar(db, sql, params);
    if (!p) return std::nullopt;
    const auto pieza = [&](const TTramo& t, int hilo) {
        TRecordSet filas = p->Lectores[size_t(hilo)]->QueryReadOnly(sql, DelTramo(params, t));
        FechaComoDateTime(filas, ColumnaFecha);
        filas.Squeeze();  // the pieces are all held at once until the merge
        return filas;
    };
    // The connections close before the merge: their read transactions end, and a writer that
    // waits for them (rollback journal) waits for the pieces only.
    return EjecutarTramos(p->Tramos, pieza, ColumnaFecha, ColumnasOrden, int(p->Lectores.size()),
                          [&] { p->Lectores.clear(); });
}

std::unique_ptr<ICursorFilas> AbrirCursor(TDirectDatabase& db, const QString& sql,
                                          const TParams& params, int filasPorBloque)
{
    std::optional<TPreparacion> p = Preparar(db, sql, params);
    if (!p) return nullptr;
    const auto pieza = [&](const TTramo& t, int hilo, const TSumideroBloques& sumidero) {
        p->Lectores[size_t(hilo)]->QueryReadOnly(sql, DelTramo(params, t), FilasPorBloqueGuardado,
                                                 sumidero);
    };
    return EjecutarTramosEnBloques(p->Tramos, pieza, ColumnaFecha, ColumnasOrden,
                                   int(p->Lectores.size()), [&] { p->Lectores.clear(); },
                                   filasPorBloque);
}

}  // namespace ConsultaPartida
