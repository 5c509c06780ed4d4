#include "RecordingDriver.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QDateTime>

#include <gtest/gtest.h>

namespace RecordingDriver {

QStringList& Log()
{
    static QStringList log;
    return log;
}

namespace {

QString Show(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType().id() == QMetaType::QDateTime)
        return QStringLiteral("QDateTime(%1)").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

class Result final : public QSqlResult {
public:
    explicit Result(const QSqlDriver* driver) : QSqlResult(driver) {}

protected:
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool reset(const QString& sql) override
    {
        Log() << QStringLiteral("DIRECT ") + sql;
        setActive(true);
        return true;
    }
    bool prepare(const QString& sql) override
    {
        Log() << QStringLiteral("PREPARE ") + sql;
        setQuery(sql);
        return true;
    }
    bool exec() override
    {
        QString line = QStringLiteral("EXEC ") + lastQuery();
        for (const QVariant& v : boundValues())
            line += QStringLiteral(" | ") + Show(v);
        Log() << line;
        setSelect(lastQuery().trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive));
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return 0; }
    int numRowsAffected() override { return 1; }
    QSqlRecord record() const override { return {}; }
};

class Driver final : public QSqlDriver {
public:
    bool hasFeature(DriverFeature f) const override
    {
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
    void TearDown() override { QSqlDatabase::registerSqlDriver(Name, nullptr); }
};

}  // namespace

void Register()
{
    static const bool done = [] {
        QSqlDatabase::registerSqlDriver(Name, new QSqlDriverCreator<Driver>);
        testing::AddGlobalTestEnvironment(new Unregister);
        return true;
    }();
    (void)done;
}

}  // namespace RecordingDriver
