#include "ConsultaPartida.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QThread>

#include <cmath>
#include <exception>
#include <thread>

namespace ConsultaPartida {

namespace {

constexpr double MilisegundosPorDia = 86400000.0;
constexpr int MaxTramos = 12;
constexpr int ColumnasOrden = 5;   // the grouping columns before FEC_PROC
constexpr int ColumnaFecha = 5;    // FEC_PROC

const QString ParamDesde = QStringLiteral("P_FEC_INIC");
const QString ParamHasta = QStringLiteral("P_FEC_FINA");

bool MismoInstante(TDateTime a, TDateTime b)
{
    return std::llround((a - b) * MilisegundosPorDia) == 0;
}

// An error of a worker thread as a value: exception objects stay on the thread that threw them.
struct TFallo {
    enum class Tipo { Ninguno, Abort, BaseDatos, Conversion, EntradaSalida, Rango, Otro };
    Tipo Clase = Tipo::Ninguno;
    QString Mensaje;

    void Capturar()
    {
        try {
            throw;
        } catch (const EAbort& e) {
            *this = {Tipo::Abort, e.Message()};
        } catch (const EDatabaseError& e) {
            *this = {Tipo::BaseDatos, e.Message()};
        } catch (const EConvertError& e) {
            *this = {Tipo::Conversion, e.Message()};
        } catch (const EInOutError& e) {
            *this = {Tipo::EntradaSalida, e.Message()};
        } catch (const ERangeError& e) {
            *this = {Tipo::Rango, e.Message()};
        } catch (const Exception& e) {
            *this = {Tipo::Otro, e.Message()};
        } catch (const std::exception& e) {
            *this = {Tipo::Otro, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            *this = {Tipo::Otro, QStringLiteral("Error desconocido en una parte de la consulta")};
        }
    }

    void Relanzar() const
    {
        switch (Clase) {
        case Tipo::Ninguno: return;
        case Tipo::Abort: throw EAbort(Mensaje);
        case Tipo::BaseDatos: throw EDatabaseError(Mensaje);
        case Tipo::Conversion: throw EConvertError(Mensaje);
        case Tipo::EntradaSalida: throw EInOutError(Mensaje);
        case Tipo::Rango: throw ERangeError(Mensaje);
        case Tipo::Otro: throw Exception(Mensaje);
        }
    }
};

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
    if (!(hasta > desde) || !std::isfinite(desde) || !std::isfinite(hasta))
        return tramos;
    const double primerDia = std::floor(desde), ultimoDia = std::floor(hasta);
    const int dias = static_cast<int>(ultimoDia - primerDia);
    const int n = std::min(maxTramos, dias / DiasPorTramo);
    if (n < 2)
        return tramos;
    TDateTime inicio = desde;
    for (int k = 1; k < n; ++k) {
        // The millisecond before the day begins: "... 23:59:59.999" as the bound text.
        const double dia = primerDia + std::round(double(k) * dias / n);
        const TDateTime limite = dia - 1.0 / MilisegundosPorDia;
        if (!(limite > inicio) || !(limite < hasta))
            continue;
        tramos.push_back({inicio, limite});
        inicio = limite;
    }
    tramos.push_back({inicio, hasta});
    if (tramos.size() < 2)
        tramos.clear();
    return tramos;
}

bool EsAgrupado(const QString& sql, const TParams& params)
{
    static const QString columnas = QStringLiteral(
        "TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, "
        "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN");
    static const QString inicio =
        QStringLiteral("SELECT ") + columnas + QStringLiteral(", SUM(VAL_TRAN) AS VAL_TRAN FROM "
                                                              "NM_NCMOV WHERE (FEC_PROC >= "
                                                              ":P_FEC_INIC) AND (FEC_PROC <= "
                                                              ":P_FEC_FINA)");
    static const QString fin = QStringLiteral(" GROUP BY ") + columnas;
    const QString s = Normalizado(sql);
    if (s != inicio + fin && s != inicio + QStringLiteral(" AND (COD_EMPR = :P_COD_EMPR)") + fin)
        return false;
    const TParams& p = params;
    for (const QString& nombre : {ParamDesde, ParamHasta}) {
        bool hallado = false;
        for (int i = 0; i < p.Count(); ++i)
            if (p[i].Name().compare(nombre, Qt::CaseInsensitive) == 0)
                hallado = StorageKindOf(p[i].DataType()) == TStorageKind::DateTime && !p[i].IsNull();
        if (!hallado)
            return false;
    }
    return true;
}

TRecordSet Mezclar(std::vector<TRecordSet>& pieces, const QVector<TTramo>& tramos, int colFecha,
                   int columnasOrden)
{
    const int n = static_cast<int>(pieces.size());
    // A row of a piece at the bound it shares with the next one is that one's.
    const auto deOtro = [&](int p, int f) {
        return p + 1 < n && !pieces[p].IsNull(f, colFecha)
               && MismoInstante(pieces[p].AsDateTime(f, colFecha), tramos[p].Hasta);
    };
    std::vector<int> fila(n, 0);
    int total = 0;
    for (int p = 0; p < n; ++p)
        for (int f = 0; f < pieces[p].RowCount(); ++f)
            total += deOtro(p, f) ? 0 : 1;
    const auto avanzar = [&](int p) {
        while (fila[p] < pieces[p].RowCount() && deOtro(p, fila[p]))
            ++fila[p];
    };
    for (int p = 0; p < n; ++p)
        avanzar(p);
    // The columns as the single query types them: by its first row's values.
    TRecordSet rs;
    const auto columnasDe = [&rs](const TRecordSet& pieza) {
        for (int c = 0; c < pieza.ColumnCount(); ++c)
            rs.AddColumn(pieza.Column(c));
    };
    for (;;) {
        int menor = -1;
        for (int p = 0; p < n; ++p) {
            if (fila[p] >= pieces[p].RowCount())
                continue;
            if (menor < 0) {
                menor = p;
                continue;
            }
            for (int c = 0; c < columnasOrden; ++c) {
                const int cmp = TRecordSet::CompareValues(pieces[p], fila[p], pieces[menor],
                                                          fila[menor], c);
                if (cmp != 0) {
                    if (cmp < 0)
                        menor = p;
                    break;
                }
            }
        }
        if (menor < 0)
            break;
        if (rs.ColumnCount() == 0) {
            columnasDe(pieces[menor]);
            rs.Reserve(total);
        }
        rs.AppendRow(pieces[menor], fila[menor]++);
        avanzar(menor);
    }
    if (rs.ColumnCount() == 0 && n > 0)
        columnasDe(pieces[0]);
    pieces.clear();
    return rs;
}

TRecordSet EjecutarTramos(const QVector<TTramo>& tramos, const TPieza& pieza, int colFecha,
                          int columnasOrden)
{
    std::vector<TRecordSet> pieces(tramos.size());
    std::vector<TFallo> fallos(tramos.size());
    {
        std::vector<std::jthread> hilos;
        hilos.reserve(tramos.size());
        for (int i = 0; i < tramos.size(); ++i)
            hilos.emplace_back([&, i] {
                try {
                    pieces[i] = pieza(tramos[i]);
                } catch (...) {
                    fallos[i].Capturar();
                }
            });
    }
    // A stop ends every piece; it is reported as a stop even where another piece failed on it.
    for (const TFallo& f : fallos)
        if (f.Clase == TFallo::Tipo::Abort)
            f.Relanzar();
    for (const TFallo& f : fallos)
        f.Relanzar();
    return Mezclar(pieces, tramos, colFecha, columnasOrden);
}

std::optional<TRecordSet> Ejecutar(const TDirectDatabase& db, const QString& sql,
                                   const TParams& params)
{
    if (qEnvironmentVariable("ZELMOR_AGRUPADO_UNICO") == QLatin1String("1")
        || db.DriverName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0
        || !EsAgrupado(sql, params))
        return std::nullopt;
    const int maxTramos = std::clamp(QThread::idealThreadCount(), 1, MaxTramos);
    const QVector<TTramo> tramos = Tramos(params.ParamByName(ParamDesde).AsDateTime(),
                                          params.ParamByName(ParamHasta).AsDateTime(), maxTramos);
    if (tramos.size() < 2)
        return std::nullopt;
    const QStringList conexion = db.Params();
    const QString nombre = db.Name();
    const auto pieza = [&](const TTramo& t) {
        // A connection of this thread's own, closed here: Qt Sql connections keep to the thread
        // that made them.
        TDirectDatabase propia;
        propia.setObjectName(nombre + QStringLiteral("Tramo"));
        propia.SetParams(conexion);
        TParams p = params;
        p.ParamByName(ParamDesde).SetAsDateTime(t.Desde);
        p.ParamByName(ParamHasta).SetAsDateTime(t.Hasta);
        return propia.Query(sql, p);
    };
    return EjecutarTramos(tramos, pieza, ColumnaFecha, ColumnasOrden);
}

}  // namespace ConsultaPartida
