// SPDX-License-Identifier: Apache-2.0
// TServerObject: one application-server object, known by its program id
// ("ZNmIbrax.ZNmIbraxDmr"): the names of its providers, which run the client's query text with its
// parameter values, and its late-bound methods, called by name with arguments by reference.
// TServerObjects is the catalogue of the server objects this server offers. Definitions are
// plain values; the catalogue is filled once (at first use) and only read afterwards.
#pragma once

#include "platform/Variant.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class TDirectDatabase;

using TServerMethod = std::function<int(TDirectDatabase& db, QVector<Variant>& args)>;

struct TServerObject {
    QString ProgramId;
    QStringList Providers;
    QList<QPair<QString, TServerMethod>> Methods;
    // Providers (also listed above) that run any query text the client sends: one statement,
    // on a connection that cannot write.
    QStringList ReadOnlyProviders;
    // Providers whose statement is the server's: the client's command text is not run, only
    // its parameter values are bound (by name) to this statement.
    QList<QPair<QString, QString>> ProviderStatements;

    bool HasProvider(const QString& name) const;
    bool IsReadOnlyProvider(const QString& name) const;
    const TServerMethod* FindMethod(const QString& name) const;
    const QString* FindStatement(const QString& provider) const;
};

class TServerObjects {
public:
    static void Register(const TServerObject& object);   // replaces one with the same id
    static std::optional<TServerObject> Find(const QString& programId);
};
