// SPDX-License-Identifier: Apache-2.0
#include "DataTestSupport.h"

#include "suite/data/Params.h"

#include <QCoreApplication>

namespace DataTest {

QString BackendName(Backend backend)
{
    return backend == Backend::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

bool Unavailable(Backend backend, QString& why)
{
    // SQLite needs nothing but a temporary file, so it is never skipped and the reason stays
    // untouched.
    if (backend == Backend::SQLite)
        return false;
    // A variable that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("ZELMOR_PG_HOST")) {
        why = QStringLiteral("PostgreSQL test skipped: ZELMOR_PG_HOST is not set "
                             "(run `source tests/pg.sh; pg_start` or ./run test)");
        return true;
    }
    return false;
}

// On PostgreSQL the database has to be created before the connection parameters can name it. With
// SQLite the schema name stays empty.
TestDatabase::TestDatabase(Backend backend)
    : backend_(backend), db_(std::make_unique<TDirectDatabase>())
{
    db_->setObjectName(QStringLiteral("DBTest"));
    if (backend_ == Backend::PostgreSQL) {
        // Process 4321 gets zt_4321. The name is the same throughout a process, so a second
        // PostgreSQL instance alive at the same time would drop the first one's database.
        schema_ = QStringLiteral("zt_%1").arg(QCoreApplication::applicationPid());
        // A crashed run may have left a database under a reused process number, and CREATE
        // DATABASE would fail on it. FORCE ends sessions still connected to it.
        AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(schema_));
        AdminExec(QStringLiteral("CREATE DATABASE %1").arg(schema_));
    }
    db_->SetParams(ConnectionParams());
}

TestDatabase::~TestDatabase()
{
    // The connection goes first, so that this object holds no session on the database it is about
    // to drop.
    db_.reset();
    if (backend_ == Backend::PostgreSQL) {
        // An exception leaving a destructor would end the whole test program, so a failed drop is
        // ignored and the database merely stays behind.
        try {
            AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(schema_));
        } catch (...) {
        }
    }
}

void TestDatabase::AdminExec(const QString& sql)
{
    // PostgreSQL cannot drop the database a session is connected to, so this connects to the
    // server's postgres database. The SET lasts only for its session, hence both statements use
    // the same connection.
    TDirectDatabase admin;
    admin.SetParams(PgParams(QStringLiteral("postgres")));
    admin.ExecSQL(QStringLiteral("SET client_min_messages TO WARNING"));   // no "skipping" notices
    admin.ExecSQL(sql);
}

QStringList TestDatabase::ConnectionParams() const
{
    // The file lies in the temporary folder and disappears with this object, so connections made
    // from these entries must not outlive it.
    if (backend_ == Backend::SQLite)
        return {QStringLiteral("DriverID=SQLite"),
                QStringLiteral("DATABASE=") + dir_.filePath(QStringLiteral("test.sqlite"))};
    return PgParams(schema_);
}

QStringList TestDatabase::PgParams(const QString& database)
{
    return {QStringLiteral("DriverID=PG"),
            QStringLiteral("SERVER=") + qEnvironmentVariable("ZELMOR_PG_HOST"),
            QStringLiteral("PORT=") + qEnvironmentVariable("ZELMOR_PG_PORT"),
            QStringLiteral("USER_NAME=") + qEnvironmentVariable("ZELMOR_PG_USER"),
            QStringLiteral("DATABASE=") + database};
}

void TestDatabase::CreateMovementTables()
{
    const QString amount = QStringLiteral("DOUBLE PRECISION");
    // No table has keys or constraints, so tests may insert duplicates, and movements need no
    // matching lookup rows. PostgreSQL pads CHAR columns with blanks to their width, while SQLite
    // stores the text as given.
    Exec(QStringLiteral(
             "CREATE TABLE NM_NCMOV (TIP_CONT CHAR(1), CCO_RELA VARCHAR(30), COD_CUEN VARCHAR(30), "
             "SUB_CUE1 VARCHAR(20), VAL_TRAN %1, COD_TREL VARCHAR(30), FEC_PROC TIMESTAMP, "
             "COD_CONC SMALLINT, COD_IPRO SMALLINT, OBS_ERVA VARCHAR(250), NRO_DOCU VARCHAR(20), "
             "COD_CCOS SMALLINT, CAM_RELA CHAR(20), NAT_TRAN CHAR(1))").arg(amount));
    Exec(QStringLiteral("CREATE TABLE NM_CONCE (COD_EMPR SMALLINT, COD_CONC SMALLINT, NOM_CONC VARCHAR(40))"));
    Exec(QStringLiteral("CREATE TABLE NM_NCIPR (COD_EMPR SMALLINT, COD_IPRO SMALLINT, NOM_IPRO CHAR(40))"));
    Exec(QStringLiteral("CREATE TABLE GN_CCOST (COD_EMPR SMALLINT, COD_CCOS SMALLINT, NOM_CCOS CHAR(90))"));
    Exec(QStringLiteral("CREATE TABLE NM_TNOMI (COD_EMPR SMALLINT, COD_TNOM SMALLINT, NOM_TNOM CHAR(40))"));
}

void TestDatabase::InsertMovement(const QString& tipCont, TDateTime fecProc, double valTran,
                                  int codConc, const QString& obsErva, const QString& natTran)
{
    // The parameter names must match the markers in the statement below. Binding the values spares
    // quoting the text and writing dates in each backend's format.
    TParams p;
    p.CreateParam(ftFixedChar, QStringLiteral("T")).SetAsString(tipCont);
    p.CreateParam(ftDateTime, QStringLiteral("F")).SetAsDateTime(fecProc);
    p.CreateParam(ftFloat, QStringLiteral("V")).SetAsFloat(valTran);
    p.CreateParam(ftSmallint, QStringLiteral("C")).SetAsSmallInt(codConc);
    p.CreateParam(ftString, QStringLiteral("O")).SetAsString(obsErva);
    p.CreateParam(ftString, QStringLiteral("N")).SetAsString(natTran);
    // The columns without a parameter are equal in every movement. A test that joins the lookup
    // tables needs rows with COD_IPRO 3 and COD_CCOS 7.
    db_->ExecSQL(QStringLiteral(
                     "INSERT INTO NM_NCMOV (TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN, COD_TREL, "
                     "FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN) "
                     "VALUES (:T, 'UN01', '510506', '01', :V, '900123', :F, :C, 3, :O, 'D-1', 7, "
                     "'QUINCENAL', :N)"),
                 p);
}

QStringList MovementQueryLines()
{
    // Both date limits are inclusive. The blank after CAM_RELA and the two lines holding a single
    // blank belong to the text, so trimming them would change what MovementQueryText returns.
    return {QStringLiteral("SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,"),
            QStringLiteral("COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA "),
            QStringLiteral("FROM NM_NCMOV"),
            QStringLiteral("WHERE (FEC_PROC >= :P_FEC_INIC) AND"),
            QStringLiteral("(FEC_PROC <= :P_FEC_FINA)"),
            QStringLiteral(" "),
            QStringLiteral(" ")};
}

QString MovementQueryText()
{
    // The join puts a line break between lines only; the extra one ends the last line, giving
    // seven breaks for seven lines.
    return MovementQueryLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace DataTest
