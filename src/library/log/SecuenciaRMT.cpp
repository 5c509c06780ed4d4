// SPDX-License-Identifier: Apache-2.0
// GenerarRMT: per-company sequence numbers kept in GN_CORMT, safe between sessions.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/DirectTransaction.h"

#include <QRegularExpression>
#include <QThread>

#include <limits>
#include <random>

namespace {

// A few attempts of the whole unit on a busy database; each attempt already waits for the
// engine's own busy timeout (5 s on SQLite), so this bounds a draw without ever looping on.
constexpr int kIntentosRMT = 5;

bool EsIdentificador(const QString& pStNombre)
{
    static const QRegularExpression kIdentificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,29}$"));
    return kIdentificador.match(pStNombre).hasMatch();
}

// The catalog query that counts the tables of a name, per engine; empty when unknown.
QString TextoCatalogo(TDirectEngine pMotor)
{
    switch (pMotor) {
        case TDirectEngine::SQLite:
            return QStringLiteral(
                "SELECT COUNT(*) AS CONTEO FROM sqlite_master "
                "WHERE type IN ('table', 'view') AND UPPER(name) = UPPER(:P_NOM_TABL)");
        case TDirectEngine::PostgreSQL:
            return QStringLiteral(
                "SELECT COUNT(*) AS CONTEO FROM information_schema.tables "
                "WHERE UPPER(table_name) = UPPER(:P_NOM_TABL) "
                "AND table_schema = ANY (current_schemas(false))");
        case TDirectEngine::SqlServer:
            return QStringLiteral(
                "SELECT COUNT(*) AS CONTEO FROM INFORMATION_SCHEMA.TABLES "
                "WHERE UPPER(TABLE_NAME) = UPPER(:P_NOM_TABL)");
        case TDirectEngine::Oracle:
            return QStringLiteral(
                "SELECT COUNT(*) AS CONTEO FROM ALL_TABLES "
                "WHERE TABLE_NAME = UPPER(:P_NOM_TABL)");
        case TDirectEngine::Other:
            break;
    }
    return {};
}

// The counter read. SQLite's immediate transaction already holds the database; PostgreSQL takes
// an advisory lock per company and table first (it also covers the first draw, when there is
// no row to lock yet); SQL Server and Oracle lock the row (and on SQL Server the key range) as
// they read it.
QString TextoLecturaContador(TDirectEngine pMotor)
{
    QString desde = QStringLiteral(" FROM GN_CORMT ");
    QString fin;
    if (pMotor == TDirectEngine::SqlServer)
        desde = QStringLiteral(" FROM GN_CORMT WITH (UPDLOCK, HOLDLOCK) ");
    if (pMotor == TDirectEngine::Oracle) fin = QStringLiteral(" FOR UPDATE");
    return QStringLiteral(" SELECT RMT_MAXI ") + desde +
           QStringLiteral(
               " WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) ") +
           fin;
}

// A stable 64-bit key of the company and table for the advisory lock (FNV-1a).
qint64 ClaveBloqueo(int16_t pSmEmpresa, const QString& pStTabla)
{
    const QByteArray texto =
        "GN_CORMT|" + QByteArray::number(pSmEmpresa) + '|' + pStTabla.toUpper().toUtf8();
    quint64 h = 1469598103934665603ULL;
    for (char c : texto) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return static_cast<qint64>(h);
}

void Preparar(TDirectQuery& pQuery, const QString& pStTexto)
{
    pQuery.Close();
    pQuery.SQL().SetText(pStTexto);
}

}  // namespace

void TDtmGnLibre::ValidarSolicitudRMT(const QString& pStTabla, const QString& pStColumna)
{
    if (!EsIdentificador(pStTabla))
        throw Exception(QStringLiteral("Error GenerarRMT: \"%1\" no es un nombre de tabla válido "
                                       "(letras, dígitos y _, sin empezar por dígito, hasta 30 "
                                       "caracteres).")
                            .arg(pStTabla));
    if (!EsIdentificador(pStColumna))
        throw Exception(QStringLiteral("Error GenerarRMT: \"%1\" no es un nombre de columna válido "
                                       "(letras, dígitos y _, sin empezar por dígito, hasta 30 "
                                       "caracteres).")
                            .arg(pStColumna));
    const QString catalogo = TextoCatalogo(DirectEngine(*DBGnLibre));
    if (catalogo.isEmpty()) return;  // an engine whose catalog we do not know: the probe tells
    const QString clave = QStringList{DBGnLibre->DriverName(), DBGnLibre->ParamValue("SERVER"),
                                      DBGnLibre->ParamValue("PORT"),
                                      DBGnLibre->ParamValue("DATABASE"), pStTabla.toUpper()}
                              .join(QLatin1Char('|'));
    if (FSeTablasRMT.contains(clave)) return;
    TParams params;
    params.CreateParam(ftString, QStringLiteral("P_NOM_TABL")).SetAsString(pStTabla);
    const TRecordSet filas = DBGnLibre->Query(catalogo, params);
    if (filas.RowCount() == 0 || filas.AsInteger(0, 0) == 0)
        throw Exception(
            QStringLiteral("Error GenerarRMT: la tabla %1 no existe en la base de datos.")
                .arg(pStTabla));
    FSeTablasRMT.insert(clave);
}

int32_t TDtmGnLibre::SiguienteRMT(TDirectQuery& pQuery, int16_t pSmEmpresa, const QString& pStTabla,
                                  const QString& pStColumna)
{
    const TDirectEngine motor = DirectEngine(*DBGnLibre);
    if (motor == TDirectEngine::PostgreSQL) {
        Preparar(pQuery, QStringLiteral("SELECT pg_advisory_xact_lock(:P_CLAVE)"));
        pQuery.ParamByName(QStringLiteral("P_CLAVE"))
            .SetAsLargeInt(ClaveBloqueo(pSmEmpresa, pStTabla));
        pQuery.ExecSQL();
    }

    Preparar(pQuery, TextoLecturaContador(motor));
    pQuery.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(pSmEmpresa);
    pQuery.ParamByName(QStringLiteral("P_NOM_TABL")).SetAsString(pStTabla);
    pQuery.Open();
    const bool hayFila = !pQuery.IsEmpty();
    const bool hayContador = hayFila && !pQuery.FieldByName(QStringLiteral("RMT_MAXI"))->IsNull();
    const qint64 contador =
        hayContador ? pQuery.FieldByName(QStringLiteral("RMT_MAXI"))->AsLargeInt() : 0;
    pQuery.Close();

    Preparar(pQuery, QStringLiteral(" SELECT MAX (") + pStColumna +
                         QStringLiteral(") AS SECUENCIAL ") + QStringLiteral(" FROM ") + pStTabla +
                         QStringLiteral(" WHERE (COD_EMPR = :P_COD_EMPR) "));
    pQuery.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(pSmEmpresa);
    pQuery.Open();
    TField* secuencial = pQuery.FieldByName(QStringLiteral("SECUENCIAL"));
    const qint64 maximo = pQuery.IsEmpty() || secuencial->IsNull() ? 0 : secuencial->AsLargeInt();
    pQuery.Close();

    const qint64 siguiente = std::max(contador, maximo) + 1;
    if (siguiente > std::numeric_limits<int32_t>::max())
        throw Exception(QStringLiteral("Error GenerarRMT: la secuencia de %1 para la empresa %2 "
                                       "llegó a su máximo.")
                            .arg(pStTabla.toUpper())
                            .arg(pSmEmpresa));

    // A counter row with a null RMT_MAXI is updated: a second row would shadow it.
    Preparar(pQuery, hayFila ? QStringLiteral(
                                   " UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI  WHERE (COD_EMPR "
                                   "= :P_COD_EMPR) AND  (UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) ")
                             : QStringLiteral(" INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER "
                                              "(:P_NOM_TABL), :P_RMT_MAXI) "));
    pQuery.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(pSmEmpresa);
    pQuery.ParamByName(QStringLiteral("P_NOM_TABL")).SetAsString(pStTabla);
    pQuery.ParamByName(QStringLiteral("P_RMT_MAXI")).SetAsInteger(static_cast<int32_t>(siguiente));
    pQuery.ExecSQL();
    return static_cast<int32_t>(siguiente);
}

int32_t TDtmGnLibre::GenerarRMT(const Variant& pDataIn)
{
    if (!pDataIn.isArray() || pDataIn.arrayCount() < 3)
        throw Exception(
            QStringLiteral("Error GenerarRMT: la solicitud debe ser (empresa, tabla, columna)."));
    // Numbers are kept per 16-bit company: 65537 taken as 16 bits would draw company 1's.
    const int64_t codigo = pDataIn.element(0).toInt64();
    if (codigo < std::numeric_limits<int16_t>::min() || codigo > std::numeric_limits<int16_t>::max())
        throw Exception(QStringLiteral("Error GenerarRMT: código de empresa fuera de rango "
                                       "(-32768 a 32767): %1")
                            .arg(codigo));
    const auto empresa = static_cast<int16_t>(codigo);
    const QString tabla = pDataIn.element(1).toString();
    const QString columna = pDataIn.element(2).toString();
    ValidarSolicitudRMT(tabla, columna);

    TDirectQuery consulta;
    consulta.Company = 0;
    consulta.DebugMode = false;
    consulta.SLogSQL = false;
    consulta.SetConnection(DBGnLibre);
    std::minstd_rand azar(std::random_device{}());
    for (int intento = 1;; ++intento) {
        bool anidada = false;
        try {
            TDirectTransaction unidad(*DBGnLibre);
            anidada = unidad.Nested();
            const int32_t numero = SiguienteRMT(consulta, empresa, tabla, columna);
            unidad.Commit();
            return numero;
        } catch (const EDatabaseError& e) {
            // Inside the caller's transaction the conflict is the caller's to resolve: a new
            // attempt would wait on the locks that transaction itself keeps.
            if (anidada || intento >= kIntentosRMT || !IsTransientLockError(e)) throw;
        }
        QThread::usleep(1000 + azar() % 4000);
    }
}
