#include "ServerMethods.h"

#include "suite/data/DirectDatabase.h"
#include "suite/data/SqlText.h"
#include "platform/Exceptions.h"

namespace ServerMethods {

namespace {

constexpr int StatusFailed = 1;
constexpr int StatusOk = 0;

int Fail(QVector<Variant>& args, const QString& message)
{
    while (args.size() < 3)
        args.push_back(Variant());
    args[2] = Variant(message);
    return StatusFailed;
}

}  // namespace

int EjecutarSQL(TDirectDatabase& db, QVector<Variant>& args)
{
    if (args.isEmpty() || !args[0].isArray() || args[0].arrayCount() < 1)
        return Fail(args, QStringLiteral("EjecutarSQL: the first argument must be an array "
                                         "holding the statement and its values"));
    const QVector<Variant>& request = args[0].elements();
    const QString statement = SqlText::ApplyConditionalEscapes(request[0].toString(), db.DriverName());
    TParams params;
    params.ParseSQL(statement);
    if (params.Count() != request.size() - 1)
        return Fail(args, QStringLiteral("EjecutarSQL: the statement has %1 parameters, %2 values given")
                              .arg(params.Count()).arg(request.size() - 1));
    for (int i = 0; i < params.Count(); ++i)
        params[i].SetValue(request[i + 1]);
    try {
        db.ExecSQL(statement, params);
    } catch (const Exception& e) {
        return Fail(args, e.Message());
    }
    if (args.size() >= 3)
        args[2] = Variant(QString());
    return StatusOk;
}

}  // namespace ServerMethods
