// SPDX-License-Identifier: Apache-2.0
#include "LocalAppServer.h"

#include "ConsultaPartida.h"
#include "ConsultaPostgres.h"
#include "ReadOnlyQuery.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/SqlText.h"

TLocalAppServer::TLocalAppServer(TServerObject object, std::unique_ptr<TDirectDatabase> database)
    : object_(std::move(object)), database_(std::move(database)),
      readOnly_(std::make_unique<TReadOnlyQuery>(*database_))
{
}

TLocalAppServer::~TLocalAppServer() = default;

QString TLocalAppServer::Texto(const QString& providerName, const QString& commandText) const
{
    if (!object_.HasProvider(providerName))
        throw EDatabaseError(QStringLiteral("%1: unknown provider '%2'")
                                 .arg(object_.ProgramId, providerName));
    const QString* fixed = object_.FindStatement(providerName);
    const QString sql =
        SqlText::ApplyConditionalEscapes(fixed ? *fixed : commandText, database_->DriverName());
    if (!SqlText::IsQuery(sql))
        throw EDatabaseError(QStringLiteral("%1: the provider '%2' only runs queries "
                                            "(SELECT or WITH); the command was refused")
                                 .arg(object_.ProgramId, providerName));
    return sql;
}

template <typename F>
auto TLocalAppServer::Nombrando(const QString& providerName, F&& consulta)
{
    try {
        return consulta();
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1.%2: %3").arg(object_.ProgramId, providerName, e.Message()));
    }
}

TRecordSet TLocalAppServer::GetRecords(const QString& providerName, const QString& commandText,
                                       const TParams& params)
{
    const QString sql = Texto(providerName, commandText);
    return Nombrando(providerName, [&] {
        if (object_.IsReadOnlyProvider(providerName))
            return readOnly_->Query(sql, params);
        if (std::optional<TRecordSet> rows = ConsultaPartida::Ejecutar(*database_, sql, params))
            return std::move(*rows);
        if (std::optional<TRecordSet> rows = ConsultaPostgres::Ejecutar(*database_, sql, params))
            return std::move(*rows);
        return TReadOnlyQuery::Gate(*database_, sql, params);
    });
}

std::unique_ptr<ICursorFilas> TLocalAppServer::AbrirCursor(const QString& providerName,
                                                           const QString& commandText,
                                                           const TParams& params)
{
    const QString sql = Texto(providerName, commandText);
    return Nombrando(providerName, [&]() -> std::unique_ptr<ICursorFilas> {
        if (object_.IsReadOnlyProvider(providerName))
            return std::make_unique<TCursorEntero>(readOnly_->Query(sql, params));
        if (auto cursor = ConsultaPartida::AbrirCursor(*database_, sql, params)) return cursor;
        if (auto cursor = ConsultaPostgres::AbrirCursor(*database_, sql, params)) return cursor;
        return std::make_unique<TCursorEntero>(TReadOnlyQuery::Gate(*database_, sql, params));
    });
}

void TLocalAppServer::OlvidarContrasena()
{
    database_->SetParamValue(QStringLiteral("PASSWORD"), QString());
    readOnly_->OlvidarContrasena();
}

int TLocalAppServer::CallMethod(const QString& methodName, QVector<Variant>& args)
{
    const TServerMethod* method = object_.FindMethod(methodName);
    if (!method)
        throw EDatabaseError(QStringLiteral("%1: unknown method '%2'").arg(object_.ProgramId, methodName));
    return (*method)(*database_, args);
}
