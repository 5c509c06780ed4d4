// SPDX-License-Identifier: Apache-2.0
#include "ServerObject.h"

#include "ServerMethods.h"

#include <QHash>

// Holds the definitions of the server objects and answers lookups on them, ignoring case. The
// catalogue is built from BuiltIn on first access, and Register and Find both reach it through
// Catalogue, keyed by the program id in lower case. Find returns a copy, whose own methods then
// tell which providers, methods and fixed statements it has.
bool TServerObject::HasProvider(const QString& name) const
{
    return Providers.contains(name, Qt::CaseInsensitive);
}

bool TServerObject::IsReadOnlyProvider(const QString& name) const
{
    return ReadOnlyProviders.contains(name, Qt::CaseInsensitive);
}

// The pointer leads into Methods, so it holds only while this object lives and its list is
// unchanged. The first match wins; null means no such method.
const TServerMethod* TServerObject::FindMethod(const QString& name) const
{
    for (const auto& m : Methods)
        if (m.first.compare(name, Qt::CaseInsensitive) == 0)
            return &m.second;
    return nullptr;
}

// Null means that the provider has no statement of its own, and the caller then runs the client's
// text. The pointer leads into ProviderStatements.
const QString* TServerObject::FindStatement(const QString& provider) const
{
    for (const auto& s : ProviderStatements)
        if (s.first.compare(provider, Qt::CaseInsensitive) == 0)
            return &s.second;
    return nullptr;
}

namespace {

// The log rows of one log session of a company for the error report, optionally of one
// program; the parameter typed by a cast so that PostgreSQL can tell an unset one.
const char* const SqlGnDloge =
    "SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_ERRO, TXT_ERRO "
    "FROM GN_DLOGE "
    "WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP "
    "AND (CAST(:PST_COD_PROG AS VARCHAR(8)) IS NULL "
    "OR UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(CAST(:PST_COD_PROG AS VARCHAR(8))))) "
    "ORDER BY RMT_THRD, RMT_ERRO";
// The company's row for report headers: name, tax identification, country and logo.
const char* const SqlGnEmpre =
    "SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR, BMP_REPO FROM GN_EMPRE "
    "WHERE COD_EMPR = :PSM_COD_EMPR";

QHash<QString, TServerObject> BuiltIn()
{
    QHash<QString, TServerObject> objects;
    // Filled by position, in the order of the struct's fields: id, providers, methods, read-only
    // providers, fixed statements. The last two name providers that must also be in the first
    // list, since HasProvider looks only there.
    const TServerObject nmIbrax{
        QStringLiteral("ZNmIbrax.ZNmIbraxDmr"),
        {QStringLiteral("DtsPNmIbrax"), QStringLiteral("DtsPNmIbraxAgru"),
         QStringLiteral("DtsPNmConce"), QStringLiteral("DtsPNmNcipr"),
         QStringLiteral("DtsPGnCcost"), QStringLiteral("DtsPNmTnomi"),
         QStringLiteral("DtsPGnDloge"), QStringLiteral("DtsPTemporal"),
         QStringLiteral("DtsPGnEmpre")},
        {{QStringLiteral("EjecutarSQL"), &ServerMethods::EjecutarSQL},
         {QStringLiteral("DiviPol"), &ServerMethods::DiviPol}},
        {QStringLiteral("DtsPTemporal")},
        {{QStringLiteral("DtsPGnDloge"), QString::fromLatin1(SqlGnDloge)},
         {QStringLiteral("DtsPGnEmpre"), QString::fromLatin1(SqlGnEmpre)}}};
    objects.insert(nmIbrax.ProgramId.toLower(), nmIbrax);
    return objects;
}

QHash<QString, TServerObject>& Catalogue()
{
    // A local static is built on the first call, so a Register that runs during program start-up
    // still finds the built-in objects in place.
    static QHash<QString, TServerObject> objects = BuiltIn();
    return objects;
}

}  // namespace

void TServerObjects::Register(const TServerObject& object)
{
    // The key must be lowered here just as in Find, or the object would not be found.
    Catalogue().insert(object.ProgramId.toLower(), object);
}

std::optional<TServerObject> TServerObjects::Find(const QString& programId)
{
    const auto it = Catalogue().constFind(programId.toLower());
    if (it == Catalogue().constEnd())
        return std::nullopt;
    // Copied out, so a later Register under the same id does not change an object already handed
    // over.
    return *it;
}
