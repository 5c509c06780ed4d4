#include "ServerObject.h"

#include "ServerMethods.h"

#include <QHash>

bool TServerObject::HasProvider(const QString& name) const
{
    return Providers.contains(name, Qt::CaseInsensitive);
}

bool TServerObject::IsReadOnlyProvider(const QString& name) const
{
    return ReadOnlyProviders.contains(name, Qt::CaseInsensitive);
}

const TServerMethod* TServerObject::FindMethod(const QString& name) const
{
    for (const auto& m : Methods)
        if (m.first.compare(name, Qt::CaseInsensitive) == 0)
            return &m.second;
    return nullptr;
}

namespace {

QHash<QString, TServerObject> BuiltIn()
{
    QHash<QString, TServerObject> objects;
    const TServerObject nmIbrax{
        QStringLiteral("ZNmIbrax.ZNmIbraxDmr"),
        {QStringLiteral("DtsPNmIbrax"), QStringLiteral("DtsPNmIbraxAgru"),
         QStringLiteral("DtsPNmConce"), QStringLiteral("DtsPNmNcipr"),
         QStringLiteral("DtsPGnCcost"), QStringLiteral("DtsPNmTnomi"),
         QStringLiteral("DtsPGnDloge"), QStringLiteral("DtsPTemporal")},
        {{QStringLiteral("EjecutarSQL"), &ServerMethods::EjecutarSQL},
         {QStringLiteral("DiviPol"), &ServerMethods::DiviPol}},
        {QStringLiteral("DtsPTemporal")}};
    objects.insert(nmIbrax.ProgramId.toLower(), nmIbrax);
    return objects;
}

QHash<QString, TServerObject>& Catalogue()
{
    static QHash<QString, TServerObject> objects = BuiltIn();
    return objects;
}

}  // namespace

void TServerObjects::Register(const TServerObject& object)
{
    Catalogue().insert(object.ProgramId.toLower(), object);
}

std::optional<TServerObject> TServerObjects::Find(const QString& programId)
{
    const auto it = Catalogue().constFind(programId.toLower());
    if (it == Catalogue().constEnd())
        return std::nullopt;
    return *it;
}
