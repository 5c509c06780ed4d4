// SPDX-License-Identifier: Apache-2.0
#include "ConsultaPartida.h"

#include "platform/Descriptores.h"
#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"
#include "platform/Memoria.h"
#include "platform/Paralelo.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/Interrupcion.h"

#include <QHash>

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

// The pieces' own rows (filas[p]: rows of piece p) in merge order, given how two own rows
// compare: comparar(p, i, q, j) orders row filas[p][i] against filas[q][j] as CompareRows does.
// The merge runs in key ranges, one per thread, cut at rows of the largest piece: every row that
// ties with a cut row on the key falls in the range that cut opens, so the ranges merged one
// after another are the whole merge. Each range is a k-way merge on a heap of the pieces' next
// rows; equal rows go to the earlier piece.
template <typename Comparar>
std::vector<TRecordSet::TRowOf> Orden(const std::vector<std::vector<int>>& filas,
                                      const Comparar& comparar)
{
    const int n = static_cast<int>(filas.size());
    size_t total = 0, mayor = 0;
    for (size_t p = 0; p < filas.size(); ++p) {
        total += filas[p].size();
        if (filas[p].size() > filas[mayor].size()) mayor = p;
    }
    const int rangos = total < 16384 ? 1 : HilosDisponibles(8);
    // cortes[r][p]: the first own row of piece p in range r.
    std::vector<std::vector<size_t>> cortes(static_cast<size_t>(rangos) + 1,
                                            std::vector<size_t>(static_cast<size_t>(n), 0));
    for (int p = 0; p < n; ++p) cortes[size_t(rangos)][size_t(p)] = filas[size_t(p)].size();
    for (int r = 1; r < rangos; ++r) {
        const size_t corte = filas[mayor].size() * size_t(r) / size_t(rangos);
        for (int p = 0; p < n; ++p) {
            size_t desde = 0, hasta = filas[size_t(p)].size();
            while (desde < hasta) {   // the first own row not below the cut row
                const size_t medio = desde + (hasta - desde) / 2;
                if (comparar(p, medio, int(mayor), corte) < 0)
                    desde = medio + 1;
                else
                    hasta = medio;
            }
            cortes[size_t(r)][size_t(p)] = desde;
        }
    }
    std::vector<TRecordSet::TRowOf> orden(total);
    EnParalelo(rangos, [&](int r) {
        std::vector<size_t> siguiente = cortes[size_t(r)];
        const std::vector<size_t>& fin = cortes[size_t(r) + 1];
        size_t salida = 0;
        for (int p = 0; p < n; ++p) salida += siguiente[size_t(p)];
        const auto despues = [&](int p, int q) {  // the heap's order: true when p comes after q
            const int cmp = comparar(p, siguiente[size_t(p)], q, siguiente[size_t(q)]);
            return cmp != 0 ? cmp > 0 : p > q;
        };
        std::vector<int> monton;
        for (int p = 0; p < n; ++p)
            if (siguiente[size_t(p)] < fin[size_t(p)]) monton.push_back(p);
        std::make_heap(monton.begin(), monton.end(), despues);
        while (!monton.empty()) {
            std::pop_heap(monton.begin(), monton.end(), despues);
            const int p = monton.back();
            orden[salida++] = {p, filas[size_t(p)][siguiente[size_t(p)]]};
            if (++siguiente[size_t(p)] < fin[size_t(p)])
                std::push_heap(monton.begin(), monton.end(), despues);
            else
                monton.pop_back();
        }
    });
    return orden;
}

// The merge key of every own row packed into one integer, where it fits: each key column's
// texts replaced by their rank among that column's distinct texts in all pieces (by bytes, a
// Null below them all), the ranks side by side in 64 bits, the first column highest. The
// integers then order the rows as CompareRows on those columns does, for a fraction of its
// cost. Nothing when a key column is not text in every piece or the ranks need more bits.
std::optional<std::vector<std::vector<uint64_t>>> ClavesEmpaquetadas(
    const std::vector<TRecordSet>& pieces, const std::vector<std::vector<int>>& filas,
    int columnas)
{
    for (const TRecordSet& pieza : pieces) {
        if (pieza.ColumnCount() < columnas) return std::nullopt;
        for (int c = 0; c < columnas; ++c)
            if (StorageKindOf(pieza.Column(c).DataType) != TStorageKind::Text) return std::nullopt;
    }
    const int n = static_cast<int>(pieces.size());
    // distintos[p][c]: the distinct texts of column c in piece p, a piece per thread; then
    // rangos[c]: each distinct text of column c in any piece and its rank, from 1, a column per
    // thread.
    using TTextos = QHash<QByteArrayView, uint64_t>;
    std::vector<std::vector<TTextos>> distintos(static_cast<size_t>(n));
    EnParalelo(n, [&](int p) {
        const TRecordSet& pieza = pieces[size_t(p)];
        distintos[size_t(p)].resize(static_cast<size_t>(columnas));
        for (int c = 0; c < columnas; ++c) {
            TTextos& textos = distintos[size_t(p)][size_t(c)];
            QByteArrayView anterior;   // the rows are sorted: a text mostly repeats the last one
            for (const int f : filas[size_t(p)]) {
                QByteArrayView texto;
                if (pieza.IsNull(f, c) || !pieza.Utf8View(f, c, texto) ||
                    (!textos.isEmpty() && texto == anterior))
                    continue;
                textos.insert(texto, 0);
                anterior = texto;
            }
        }
    });
    std::vector<TTextos> rangos(static_cast<size_t>(columnas));
    EnParalelo(columnas, [&](int c) {
        TTextos& rango = rangos[size_t(c)];
        for (const std::vector<TTextos>& pieza : distintos)
            for (auto t = pieza[size_t(c)].keyBegin(); t != pieza[size_t(c)].keyEnd(); ++t)
                rango.insert(*t, 0);
        std::vector<QByteArrayView> textos(rango.keyBegin(), rango.keyEnd());
        std::sort(textos.begin(), textos.end(), [](QByteArrayView a, QByteArrayView b) {
            const int cmp = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
            return cmp != 0 ? cmp < 0 : a.size() < b.size();
        });
        for (size_t i = 0; i < textos.size(); ++i) rango[textos[i]] = i + 1;
    });
    distintos.clear();
    std::vector<int> desplazamiento(static_cast<size_t>(columnas));
    int bits = 0;
    for (int c = columnas - 1; c >= 0; --c) {
        desplazamiento[size_t(c)] = bits;
        bits += std::bit_width(static_cast<uint64_t>(rangos[size_t(c)].size()));
    }
    if (bits > 64) return std::nullopt;
    std::vector<std::vector<uint64_t>> claves(static_cast<size_t>(n));
    EnParalelo(n, [&](int p) {
        const TRecordSet& pieza = pieces[size_t(p)];
        std::vector<uint64_t>& propias = claves[size_t(p)];
        propias.reserve(filas[size_t(p)].size());
        std::vector<QByteArrayView> anterior(static_cast<size_t>(columnas));
        std::vector<uint64_t> rangoAnterior(static_cast<size_t>(columnas), 0);
        for (const int f : filas[size_t(p)]) {
            uint64_t clave = 0;
            for (int c = 0; c < columnas; ++c) {
                QByteArrayView texto;
                if (pieza.IsNull(f, c) || !pieza.Utf8View(f, c, texto)) continue;
                if (rangoAnterior[size_t(c)] == 0 || texto != anterior[size_t(c)]) {
                    rangoAnterior[size_t(c)] = rangos[size_t(c)].value(texto);
                    anterior[size_t(c)] = texto;
                }
                clave |= rangoAnterior[size_t(c)] << desplazamiento[size_t(c)];
            }
            propias.push_back(clave);
        }
    });
    return claves;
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

TRecordSet Mezclar(std::vector<TRecordSet>& pieces, const QVector<TTramo>& tramos, int colFecha,
                   int columnasOrden)
{
    const int n = static_cast<int>(pieces.size());
    // The rows each piece gives: not those at the bound it shares with the next piece, which
    // are that one's. Each piece is looked at on a thread of its own.
    std::vector<std::vector<int>> filas(static_cast<size_t>(n));
    EnParalelo(n, [&](int p) {
        const TRecordSet& pieza = pieces[static_cast<size_t>(p)];
        std::vector<int>& propias = filas[static_cast<size_t>(p)];
        propias.reserve(static_cast<size_t>(pieza.RowCount()));
        for (int f = 0; f < pieza.RowCount(); ++f)
            if (p + 1 == n || pieza.IsNull(f, colFecha) ||
                !MismoInstante(pieza.AsDateTime(f, colFecha), tramos[p].Hasta))
                propias.push_back(f);
    });
    std::vector<TRecordSet::TRowOf> orden;
    if (const auto claves = ClavesEmpaquetadas(pieces, filas, columnasOrden)) {
        orden = Orden(filas, [&](int p, size_t i, int q, size_t j) {
            const uint64_t a = (*claves)[size_t(p)][i], b = (*claves)[size_t(q)][j];
            return a < b ? -1 : a > b ? 1 : 0;
        });
    } else {
        orden = Orden(filas, [&](int p, size_t i, int q, size_t j) {
            return TRecordSet::CompareRows(pieces[size_t(p)], filas[size_t(p)][i],
                                           pieces[size_t(q)], filas[size_t(q)][j], columnasOrden);
        });
    }
    filas.clear();
    return TRecordSet::Merged(std::move(pieces), std::move(orden));
}

TRecordSet EjecutarTramos(const QVector<TTramo>& tramos, const TPieza& pieza, int colFecha,
                          int columnasOrden, int hilos, const std::function<void()>& antesDeMezclar)
{
    std::vector<TRecordSet> pieces(tramos.size());
    std::vector<TErrorCapturado> fallos(tramos.size());
    // Each thread takes the next piece not yet taken, so a piece with more rows than the
    // others does not leave processors idle.
    std::atomic<int> siguiente{0};
    const int n = static_cast<int>(tramos.size());
    // The caller's own stop (a network call's) reaches the pieces too.
    const std::atomic<bool>* bandera = Interrupcion::BanderaHilo();
    const auto trabajar = [&](int hilo) {
        const Interrupcion::TAmbito ambito(bandera);
        for (int i = siguiente++; i < n; i = siguiente++) {
            try {
                pieces[size_t(i)] = pieza(tramos[i], hilo);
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
    if (antesDeMezclar) antesDeMezclar();
    // The pieces' statements are done: what they held goes back to the system now, before the
    // lines add theirs, rather than staying in the process's footprint.
    DevolverMemoriaLibre();
    return Mezclar(pieces, tramos, colFecha, columnasOrden);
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

std::optional<TRecordSet> Ejecutar(TDirectDatabase& db, const QString& sql, const TParams& params)
{
    if (qEnvironmentVariable("ZELMOR_AGRUPADO_UNICO") == QLatin1String("1") ||
        !db.IsDriver(QLatin1String("SQLite")) ||
        !EsAgrupado(sql, params))
        return std::nullopt;
    // Three pieces per processor, when there are two or more: a whole number of rounds, and
    // pieces short enough for those that run long to even out.
    const int procesadores = HilosDisponibles(MaxTramos);
    const int maxTramos = procesadores < 2 ? 1 : std::min(3 * procesadores, MaxTramos);
    const QVector<TTramo> tramos = Tramos(params.ParamByName(ParamDesde).AsDateTime(),
                                          params.ParamByName(ParamHasta).AsDateTime(), maxTramos);
    if (tramos.size() < 2) return std::nullopt;
    const TReparto reparto = Repartir(procesadores, int(tramos.size()));
    if (reparto.Conexiones < 2) return std::nullopt;
    std::vector<std::unique_ptr<TDirectDatabase>> lectores = Lectores(db, reparto.Conexiones);
    if (lectores.empty()) return std::nullopt;
    for (const auto& lector : lectores)
        lector->ExecSQL(QStringLiteral("PRAGMA threads = %1").arg(reparto.HilosOrden));
    const auto pieza = [&](const TTramo& t, int hilo) {
        TParams p = params;
        p.ParamByName(ParamDesde).SetAsDateTime(t.Desde);
        p.ParamByName(ParamHasta).SetAsDateTime(t.Hasta);
        TRecordSet filas = lectores[size_t(hilo)]->QueryReadOnly(sql, p);
        // FEC_PROC as the date-time the dataset's field reads (stored text is parsed here, on
        // the piece's thread, rather than for every row on the caller's); it also holds less.
        if (filas.ColumnCount() > ColumnaFecha &&
            StorageKindOf(filas.Column(ColumnaFecha).DataType) != TStorageKind::DateTime)
            filas.ConvertColumn(ColumnaFecha, ftDateTime);
        filas.Squeeze();  // the pieces are all held at once until the merge
        return filas;
    };
    // The connections close before the merge: their read transactions end, and a writer that
    // waits for them (rollback journal) waits for the pieces only.
    return EjecutarTramos(tramos, pieza, ColumnaFecha, ColumnasOrden, reparto.Conexiones,
                          [&] { lectores.clear(); });
}

}  // namespace ConsultaPartida
