// SPDX-License-Identifier: Apache-2.0
#include "ServerMethods.h"

#include "suite/data/DirectDatabase.h"
#include "suite/data/SqlText.h"
#include "platform/Exceptions.h"

#include <cstdint>

namespace ServerMethods {

namespace {

// Implements the server object's callable methods, which report through a status and args[2]
// instead of raising. Both check the shape of args[0] before touching the database, then turn
// failures into a message through Fail. DiviPol converts its codes with Codigo and looks up one
// name per level with Nombre, while EjecutarSQL binds the values and runs the caller's statement
// directly on the server's database, without the read-only gate that providers go through.
constexpr int StatusFailed = 1;
constexpr int StatusOk = 0;

// Pads short argument lists with empty variants so that args[2] exists: a call with one argument
// comes back with three. Returning the status lets callers write the failure as one return
// statement.
int Fail(QVector<Variant>& args, const QString& message)
{
    while (args.size() < 3)
        args.push_back(Variant());
    args[2] = Variant(message);
    return StatusFailed;
}

// The code at `index` of the request as a 16-bit value; false when it is not one.
bool Codigo(const QVector<Variant>& request, int index, int16_t& code)
{
    // Set first, so that a missing, Null or Empty code is accepted as 0.
    code = 0;
    if (index >= request.size() || request[index].isNull() || request[index].isEmpty())
        return true;
    const Variant& v = request[index];
    // Booleans are refused by name, so that True is not read as a code.
    if (v.kind() == Variant::Kind::Boolean || (!v.isOrdinal() && !v.isFloat() && !v.isString()))
        return false;
    int64_t value = 0;
    try {
        value = v.toInt64();
    } catch (const Exception&) {
        return false;
    }
    // A fraction or a value beyond 16 bits is not a code.
    if (value < INT16_MIN || value > INT16_MAX ||
        !Variant::Equals(v, Variant(static_cast<long long>(value))))
        return false;
    code = static_cast<int16_t>(value);
    return true;
}

// The name of the one row that the statement finds, or "NO EXISTE".
QString Nombre(TDirectDatabase& db, const QString& sql, const int16_t (&codes)[4], int count)
{
    // In the order of the codes array. The first `count` names are bound, so a statement must use
    // just that leading part: count 2 gives country and department.
    static const char* const names[] = {"P_COD_PAIS", "P_COD_DPTO", "P_COD_MPIO", "P_COD_LOCA"};
    TParams params;
    for (int i = 0; i < count; ++i)
        params.CreateParam(ftSmallint, QString::fromLatin1(names[i])).SetAsSmallInt(codes[i]);
    const TRecordSet rows = db.Query(sql, params);
    // Takes the first column of the first row; further rows are ignored.
    return rows.RowCount() > 0 ? rows.AsString(0, 0) : QStringLiteral("NO EXISTE");
}

}  // namespace

int DiviPol(TDirectDatabase& db, QVector<Variant>& args)
{
    if (args.isEmpty() || !args[0].isArray() || args[0].arrayCount() > 4)
        return Fail(args, QStringLiteral("DiviPol: the first argument must be an array of up to "
                                         "four codes (country, department, municipality, locality)"));
    const QVector<Variant>& request = args[0].elements();
    int16_t codes[4];
    // All four codes are checked before the first query, so a bad one costs no database work. The
    // message counts from 1.
    for (int i = 0; i < 4; ++i)
        if (!Codigo(request, i, codes[i]))
            return Fail(args, QStringLiteral("DiviPol: code %1 is not a whole number of 16 bits")
                                  .arg(i + 1));
    QVector<Variant> names;
    try {
        // The names are gathered apart and reach args[1] only when every lookup has run. For codes
        // {1, 5} the missing ones become 0: country and department are looked up, the municipality
        // fails its "> 0" condition and gives "NO EXISTE", and the locality gives an empty text
        // without a query.
        names << Variant(Nombre(db, QStringLiteral("SELECT nom_pais FROM gn_paise WHERE cod_pais = "
                                                   ":P_COD_PAIS AND cod_pais > 0"), codes, 1));
        const QString divip = QStringLiteral("SELECT nom_mpio FROM gn_divip WHERE cod_pais = :P_COD_PAIS "
                                             "AND cod_dpto = :P_COD_DPTO AND ");
        // One table holds all the levels below the country: a department is looked up in the row
        // with municipality 0, a municipality in the row with locality 0.
        names << Variant(Nombre(db, divip + QStringLiteral("cod_mpio = 0 AND cod_dpto > 0"), codes, 2));
        names << Variant(Nombre(db, divip + QStringLiteral("cod_mpio = :P_COD_MPIO AND cod_loca = 0 "
                                                           "AND cod_mpio > 0"), codes, 3));
        // Locality 0 is "no locality": it has no row and no name.
        names << Variant(codes[3] == 0 ? QString()
                                       : Nombre(db, divip + QStringLiteral("cod_mpio = :P_COD_MPIO AND "
                                                                           "cod_loca = :P_COD_LOCA AND "
                                                                           "cod_loca > 0"),
                                                codes, 4));
    } catch (const Exception& e) {
        return Fail(args, QStringLiteral("DiviPol: ") + e.Message());
    }
    while (args.size() < 3)
        args.push_back(Variant());
    args[1] = Variant::fromArray(names);
    args[2] = Variant(QString());
    return StatusOk;
}

int EjecutarSQL(TDirectDatabase& db, QVector<Variant>& args)
{
    if (args.isEmpty() || !args[0].isArray() || args[0].arrayCount() < 1)
        return Fail(args, QStringLiteral("EjecutarSQL: the first argument must be an array "
                                         "holding the statement and its values"));
    const QVector<Variant>& request = args[0].elements();
    // Element 0 exists, because an empty array was refused above.
    if (!request[0].isString())
        return Fail(args, QStringLiteral("EjecutarSQL: the statement (the array's first element) "
                                         "must be a text"));
    // Whatever the arguments hold, the caller gets a status and a reason, never an exception.
    try {
        // The escapes are resolved for the driver first, so that the single-statement check and
        // the parameter parsing both see the text that will run.
        const QString statement = SqlText::SingleStatement(
            SqlText::ApplyConditionalEscapes(request[0].toString(), db.DriverName()));
        TParams params;
        params.ParseSQL(statement);
        // One element is the statement itself, so a statement with two parameters needs an array
        // of three. A mismatch returns before anything runs.
        if (params.Count() != request.size() - 1)
            return Fail(args, QStringLiteral("EjecutarSQL: the statement has %1 parameters, %2 values given")
                                  .arg(params.Count()).arg(request.size() - 1));
        // Values go by position, shifted by one past the statement.
        for (int i = 0; i < params.Count(); ++i)
            params[i].SetValue(request[i + 1]);
        db.ExecSQL(statement, params);
    } catch (const Exception& e) {
        return Fail(args, e.Message());
    }
    // Success does not lengthen the list, unlike Fail: a caller that passed fewer than three
    // arguments gets only the status.
    if (args.size() >= 3)
        args[2] = Variant(QString());
    return StatusOk;
}

}  // namespace ServerMethods
