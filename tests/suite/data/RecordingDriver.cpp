// SPDX-License-Identifier: Apache-2.0
#include "RecordingDriver.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QDateTime>

#include <gtest/gtest.h>

namespace RecordingDriver {

// Stands in for a database server: statements are written to a process-wide log and answered from
// canned data instead of being run. Tests fill the answers and failure texts first and read the
// log afterwards. A connection's driver creates a result object, which logs a statement, checks it
// against the failure texts and only then picks an answer; fetching and column description read
// that picked answer. Registration has to come before a connection asks for the driver by name.
// The lists are function-local statics, so their contents pass from one test to the next until
// they are cleared.
QStringList& Log()
{
    static QStringList log;
    return log;
}

QList<Answer>& Answers()
{
    static QList<Answer> answers;
    return answers;
}

QStringList& Failures()
{
    static QStringList failures;
    return failures;
}

void Reset()
{
    Log().clear();
    Answers().clear();
    Failures().clear();
}

namespace {

QString Show(const QVariant& v)
{
    // Tested before the type, so a null of any type is logged as plain NULL.
    if (v.isNull())
        return QStringLiteral("NULL");
    // A fixed pattern keeps the logged text the same under any locale; milliseconds are dropped.
    if (v.metaType().id() == QMetaType::QDateTime)
        return QStringLiteral("QDateTime(%1)").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The type name shows how a value was bound: a 64-bit 77 is logged as qlonglong(77), a string
    // as QString(77).
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// Holds the outcome of one statement at a time. A null answer_ means that no canned answer
// matched, and the result then has neither rows nor columns.
class Result final : public QSqlResult {
public:
    explicit Result(const QSqlDriver* driver) : QSqlResult(driver) {}

protected:
    QVariant data(int i) override { return Current().value(i); }
    bool isNull(int i) override { return Current().value(i).isNull(); }
    bool reset(const QString& sql) override
    {
        Log() << QStringLiteral("DIRECT ") + sql;
        if (Failing(sql))
            return false;
        Choose(sql);
        // Direct execution counts as a query only when an answer matched, while exec() goes by the
        // statement's first word. A prepared SELECT without an answer is therefore an active query
        // with no rows.
        setSelect(answer_ != nullptr);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }
    bool prepare(const QString& sql) override
    {
        Log() << QStringLiteral("PREPARE ") + sql;
        // exec() receives no text and reads it back through lastQuery(), so it must be stored
        // here.
        setQuery(sql);
        return true;
    }
    bool exec() override
    {
        QString line = QStringLiteral("EXEC ") + lastQuery();
        for (const QVariant& v : boundValues())
            line += QStringLiteral(" | ") + Show(v);
        Log() << line;
        if (Failing(lastQuery()))
            return false;
        Choose(lastQuery());
        setSelect(lastQuery().trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive));
        setActive(true);
        // From this position the first next() on the query goes to fetchFirst(), that is, to row
        // 0.
        setAt(QSql::BeforeFirstRow);
        return true;
    }
    bool fetch(int i) override
    {
        // A rejected index leaves the current position as it was. With 3 rows, 0 to 2 are accepted
        // and 3 ends the iteration.
        if (!answer_ || i < 0 || i >= answer_->Rows.size())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for index -1, which fetch() refuses.
    bool fetchLast() override { return answer_ && fetch(int(answer_->Rows.size()) - 1); }
    int size() override { return answer_ ? int(answer_->Rows.size()) : 0; }
    int numRowsAffected() override { return 1; }
    QSqlRecord record() const override
    {
        QSqlRecord r;
        if (!answer_)
            return r;
        for (int c = 0; c < answer_->Columns.size(); ++c) {
            // Column types come from the first row alone; without rows each column is described as
            // a string.
            const QVariant sample = answer_->Rows.isEmpty() ? QVariant(QString())
                                                            : answer_->Rows.first().value(c);
            r.append(QSqlField(answer_->Columns[c], sample.metaType()));
        }
        return r;
    }

private:
    bool Failing(const QString& sql)
    {
        // Matching is case-sensitive and looks anywhere in the text, so an empty failure text
        // would fail every statement.
        for (const QString& text : Failures())
            if (sql.contains(text)) {
                setLastError(QSqlError(QStringLiteral("recorded failure"), {},
                                       QSqlError::StatementError));
                return true;
            }
        return false;
    }
    void Choose(const QString& sql)
    {
        answer_ = nullptr;
        // The first match wins, so a more specific answer has to be added before a general one.
        for (const Answer& a : Answers())
            if (sql.contains(a.Contains)) {
                // This is the address of an element of the shared list, so the answers must not be
                // changed while a result is still being read.
                answer_ = &a;
                return;
            }
    }
    QVariantList Current() const
    {
        // Off a valid row this gives an empty list, whose value(i) is an invalid QVariant: data()
        // returns that and isNull() reports true.
        return answer_ && at() >= 0 && at() < answer_->Rows.size() ? answer_->Rows[at()]
                                                                    : QVariantList();
    }
    const Answer* answer_ = nullptr;
};

class Driver final : public QSqlDriver {
public:
    bool hasFeature(DriverFeature f) const override
    {
        // Named placeholders are not claimed, so Qt rewrites them as question marks before it
        // calls prepare().
        return f == PreparedQueries || f == PositionalPlaceholders;
    }
    bool open(const QString& db, const QString& user, const QString& password, const QString& host,
              int port, const QString&) override
    {
        if (password.startsWith(QLatin1String("fail"))) {
            setLastError(QSqlError(QStringLiteral("login failed for %1/%2@%3:%4 db %5")
                                       .arg(user, password, host).arg(port).arg(db),
                                   {}, QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
        // Logged after the password check, so an OPEN line stands for a connection that did open.
        Log() << QStringLiteral("OPEN %1").arg(db);
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override { setOpen(false); }
    QSqlResult* createResult() const override { return new Result(this); }
};

// Qt keeps registered creators until its own globals go, which is after the leak check.
class Unregister final : public testing::Environment {
public:
    // Registering a null creator under a name makes Qt delete the one it holds for it.
    void TearDown() override { QSqlDatabase::registerSqlDriver(Name, nullptr); }
};

}  // namespace

void Register()
{
    // The initialiser of a static runs once, so every SetUp can call this without adding another
    // environment. Qt takes ownership of the creator and GoogleTest of the environment, so neither
    // is deleted here.
    static const bool done = [] {
        QSqlDatabase::registerSqlDriver(Name, new QSqlDriverCreator<Driver>);
        testing::AddGlobalTestEnvironment(new Unregister);
        return true;
    }();
    (void)done;
}

}  // namespace RecordingDriver
