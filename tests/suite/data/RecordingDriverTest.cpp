// SPDX-License-Identifier: Apache-2.0
// Statement shapes for SQL Server and Oracle, seen through a driver that records what it gets.
#include "RecordingDriver.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectQuery.h"

#include <gtest/gtest.h>

namespace {

// Checks the statements that TDirectDatabase and TDirectQuery send, once under the driver id MSSQL
// and once under ORA, both mapped to the recording driver. SetUp registers the driver, maps the
// id, empties the log and fills in the connection settings; the tests then run statements and
// compare the log or the error raised. No canned answers are added here, so the outcome rests on
// the statement text and bound values, not on returned rows. The mapping is static and outlives
// the fixture, which is why TearDown puts it back.
class RecordingDriverTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        RecordingDriver::Register();
        TDirectDatabase::MapDriver(DriverId(), RecordingDriver::Name);
        // The log is shared by the whole process; lines left by an earlier test would be counted
        // by Executed().
        RecordingDriver::Log().clear();
        db.SetParams({QStringLiteral("DriverID=") + DriverId(), QStringLiteral("SERVER=srv"),
                      QStringLiteral("DATABASE=zelmor"), QStringLiteral("USER_NAME=zelmor"),
                      QStringLiteral("PASSWORD=pw")});
        query.SetName(QStringLiteral("QryGnDlogeIns"));
        query.SetConnection(&db);
    }
    void TearDown() override
    {
        // Both ids are restored whichever one the test ran with, so later tests in the process get
        // Qt's own drivers.
        TDirectDatabase::MapDriver(QStringLiteral("MSSQL"), QStringLiteral("QODBC"));
        TDirectDatabase::MapDriver(QStringLiteral("ORA"), QStringLiteral("QOCI"));
    }
    static QString DriverId() { return QString::fromLatin1(GetParam()); }
    QStringList Executed() const
    {
        QStringList out;
        // Leaves out the PREPARE and OPEN lines, so the counts below are of executions alone.
        for (const QString& line : RecordingDriver::Log())
            if (line.startsWith(QLatin1String("EXEC")) || line.startsWith(QLatin1String("DIRECT")))
                out << line;
        return out;
    }

    TDirectDatabase db;
    TDirectQuery query;
};

TEST_P(RecordingDriverTest, ConditionalEscapesKeepTheDriversText)
{
    // Each block carries its own leading comma, so the list stays well formed whichever block is
    // dropped: for MSSQL the columns end in "FEC_PROC, MSSQL_ONLY)".
    query.SQL().Add(QStringLiteral("INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, FEC_PROC{IF MSSQL}, MSSQL_ONLY{fi}{IF ORA}, ORA_ONLY{fi})"));
    query.SQL().Add(QStringLiteral("VALUES (:PSM_COD_EMPR, :PIN_RMT_LOGP, :PDT_FEC_PROC{IF MSSQL}, 1{fi}{IF ORA}, 2{fi})"));
    query.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(1);
    query.ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(77);
    query.ParamByName(QStringLiteral("PDT_FEC_PROC")).SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0));
    query.ExecSQL();
    const bool mssql = DriverId() == QLatin1String("MSSQL");
    const QString columns = mssql ? QStringLiteral(", MSSQL_ONLY)") : QStringLiteral(", ORA_ONLY)");
    const QString values = mssql ? QStringLiteral(", 1)") : QStringLiteral(", 2)");
    // Stops the test here if nothing was executed, since the next check indexes the first entry.
    ASSERT_EQ(Executed().size(), 1);
    // Each line added to the SQL ends in a line break, the last one too, which puts a break before
    // the first bound value. Parameters become question marks in order of appearance, and the
    // small integer is bound as a 64-bit value just like the integer.
    EXPECT_EQ(Executed()[0],
              QStringLiteral("EXEC INSERT INTO GN_DLOGE (COD_EMPR, RMT_LOGP, FEC_PROC") + columns
                  + QStringLiteral("\r\nVALUES (?, ?, ?") + values
                  + QStringLiteral("\r\n | qlonglong(1) | qlonglong(77) | QDateTime(2024-02-29 13:05:00)"));
}

TEST_P(RecordingDriverTest, StatementIsPreparedOnceAndReused)
{
    query.SQL().Add(QStringLiteral("SELECT NOM_CONC FROM NM_CONCE WHERE COD_CONC = :P_COD_CONC"));
    for (int code = 1; code <= 3; ++code) {
        // The query is closed before its parameter changes, so the following Open() has to execute
        // again; on the first pass there is nothing open yet.
        query.Close();
        query.ParamByName(QStringLiteral("P_COD_CONC")).SetAsSmallInt(code);
        query.Open();
    }
    // Three executions with the values 1, 2 and 3 must share a single PREPARE line: changing a
    // value does not change the text.
    EXPECT_EQ(RecordingDriver::Log().filter(QStringLiteral("PREPARE")).size(), 1);
    ASSERT_EQ(Executed().size(), 3);
    EXPECT_TRUE(Executed()[2].endsWith(QStringLiteral("| qlonglong(3)"))) << Executed()[2].toStdString();
}

TEST_P(RecordingDriverTest, AfterConnectRunsTheSessionStatementsInOrder)
{
    // Set before Open(), which is what triggers it. The statements have no parameters and are
    // expected to reach the driver as direct executions, without a PREPARE.
    db.AfterConnect = [](TDirectDatabase* d) {
        if (d->DriverName().toUpper() == QLatin1String("MSSQL")) {
            d->ExecSQL(QStringLiteral("SET NOCOUNT OFF"));
            d->ExecSQL(QStringLiteral("SET DATEFORMAT dmy"));
        } else {
            d->ExecSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
        }
    };
    db.Open();
    const QStringList expected = DriverId() == QLatin1String("MSSQL")
        ? QStringList{"DIRECT SET NOCOUNT OFF", "DIRECT SET DATEFORMAT dmy"}
        : QStringList{"DIRECT ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"};
    EXPECT_EQ(Executed(), expected);
}

// This driver repeats the password in its reason: the reason is left out whole.
TEST_P(RecordingDriverTest, PasswordNeverInTheMessageOfAFailedLogin)
{
    // The prefix makes the recording driver refuse the login; the rest is the part searched for in
    // the message.
    db.SetParamValue(QStringLiteral("PASSWORD"), QStringLiteral("fail-Tr0ub4dor"));
    try {
        db.Open();
        // Reached only when Open() does not throw; FAIL() returns from the test, so the checks
        // after it are skipped.
        FAIL() << "connected";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Tr0ub4dor"))) << e.what();
        // An asterisk would mean the reason was shown with the password masked, which is not
        // accepted either.
        EXPECT_FALSE(e.Message().contains(QLatin1Char('*'))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("se omite porque repite la contraseña")))
            << e.what();
    }
    EXPECT_FALSE(db.Connected());
}

// The generator makes the driver id the test's suffix, as in
// Drivers/RecordingDriverTest.StatementIsPreparedOnceAndReused/ORA.
INSTANTIATE_TEST_SUITE_P(Drivers, RecordingDriverTest, testing::Values("MSSQL", "ORA"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
