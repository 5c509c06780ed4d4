// SPDX-License-Identifier: Apache-2.0
#include "LocalAppServer.h"

#include "ConsultaPartida.h"
#include "ConsultaPostgres.h"
#include "ReadOnlyQuery.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/SqlText.h"

// Serves one server object's requests: Texto checks a provider's text, then the roads are tried in
// turn until one answers, with TReadOnlyQuery::Gate as the last. GetRecords looks first among the
// results kept in anticipadas_, which Anticipar fills and CallMethod empties. Nombrando wraps the
// runs so that database errors carry the object and provider. readOnly_ holds a reference to
// *database_, so database_ must be constructed before it and destroyed after it, which the order
// of the members gives.
TLocalAppServer::TLocalAppServer(TServerObject object, std::unique_ptr<TDirectDatabase> database)
    : object_(std::move(object)), database_(std::move(database)),
      readOnly_(std::make_unique<TReadOnlyQuery>(*database_))
{
}

// Defined here because the header only forward-declares TDirectDatabase and TReadOnlyQuery, and
// unique_ptr needs the complete types to delete them.
TLocalAppServer::~TLocalAppServer() = default;

QString TLocalAppServer::Texto(const QString& providerName, const QString& commandText) const
{
    if (!object_.HasProvider(providerName))
        throw EDatabaseError(QStringLiteral("%1: unknown provider '%2'")
                                 .arg(object_.ProgramId, providerName));
    // Where the provider has a statement of its own, commandText is ignored without an error. The
    // query check below reads the text after the escapes are applied, which is the form that runs.
    const QString* fixed = object_.FindStatement(providerName);
    const QString sql =
        SqlText::ApplyConditionalEscapes(fixed ? *fixed : commandText, database_->DriverName());
    if (!SqlText::IsQuery(sql))
        throw EDatabaseError(QStringLiteral("%1: the provider '%2' only runs queries "
                                            "(SELECT or WITH); the command was refused")
                                 .arg(object_.ProgramId, providerName));
    return sql;
}

// Rethrows only EDatabaseError, with the names in front, as in "ZNmIbrax.ZNmIbraxDmr.DtsPNmConce:
// ..."; other exceptions pass through unchanged.
template <typename F>
auto TLocalAppServer::Nombrando(const QString& providerName, F&& consulta)
{
    try {
        return consulta();
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1.%2: %3").arg(object_.ProgramId, providerName, e.Message()));
    }
}

namespace {

// As a separate open would be asked: the same names, kinds and values.
bool MismosParametros(const TParams& a, const TParams& b)
{
    if (a.Count() != b.Count()) return false;
    // Compared by position, so the same parameters in another order do not match. The kinds are
    // checked beside Equals, so that a value equal in another type is not taken for the same one.
    for (int i = 0; i < a.Count(); ++i)
        if (a[i].Name() != b[i].Name() || a[i].DataType() != b[i].DataType() ||
            a[i].ParamType() != b[i].ParamType() || a[i].Value().kind() != b[i].Value().kind() ||
            !Variant::Equals(a[i].Value(), b[i].Value()) || a[i].Utf8() != b[i].Utf8())
            return false;
    return true;
}

// The null character keeps the two parts apart: without it, provider "A" with text "BC" and
// provider "AB" with text "C" would share a key.
QString ClaveAnticipada(const QString& providerName, const QString& commandText)
{
    return providerName + QChar(0) + commandText;
}

}  // namespace

bool TLocalAppServer::Conviene() const
{
    return database_->IsDriver(QLatin1String("PG"));
}

void TLocalAppServer::Anticipar(const std::vector<TConsulta>& consultas)
{
    // Each call starts afresh: results of an earlier batch that nobody asked for are dropped, even
    // where the driver then keeps nothing.
    anticipadas_.clear();
    if (!Conviene()) return;
    // Only opens that GetRecords would run through the gate on this connection.
    std::vector<const TConsulta*> tomadas;
    // Runs parallel to tomadas, so index i means the same open in both. Texto may throw, so it is
    // called before either list grows.
    std::vector<std::pair<QString, TParams>> textos;
    for (const TConsulta& c : consultas) {
        try {
            if (object_.IsReadOnlyProvider(c.Proveedor)) continue;
            QString sql = Texto(c.Proveedor, c.Texto);
            if (ConsultaPartida::EsAgrupado(sql, c.Parametros)) continue;
            tomadas.push_back(&c);
            textos.emplace_back(std::move(sql), c.Parametros);
        } catch (const Exception&) {
            // Refused here: its own open says why.
        }
    }
    // Stores a copy of the request, since tomadas only points into the caller's vector. Duplicate
    // opens each get an entry of their own in the multimap.
    const auto guardar = [&](size_t i, TRecordSet&& filas) {
        const TConsulta& c = *tomadas[i];
        anticipadas_.emplace(ClaveAnticipada(c.Proveedor, c.Texto), TAnticipada{c, std::move(filas)});
    };
    try {
        // Varias hands over nothing when it returns false, so the second road cannot store a
        // result twice.
        if (!ConsultaPostgres::Varias(*database_, textos, guardar))
            database_->QueryReadOnly(textos, guardar);
    } catch (const Exception&) {
        // What failed, and what came after it, goes to its own open, which reports it.
    }
}

std::optional<TRecordSet> TLocalAppServer::Anticipada(const QString& providerName,
                                                      const QString& commandText,
                                                      const TParams& params)
{
    auto [desde, hasta] = anticipadas_.equal_range(ClaveAnticipada(providerName, commandText));
    for (auto it = desde; it != hasta; ++it)
        if (MismosParametros(it->second.Consulta.Parametros, params)) {
            // The rows are moved out before erase destroys the entry. Each kept result answers one
            // open; a repeated open goes to the database again unless a duplicate was anticipated.
            TRecordSet filas = std::move(it->second.Filas);
            anticipadas_.erase(it);
            return filas;
        }
    return std::nullopt;
}

TRecordSet TLocalAppServer::GetRecords(const QString& providerName, const QString& commandText,
                                       const TParams& params)
{
    // Needs no check by Texto, because Anticipar stores only opens that passed it. A miss falls
    // through to the normal road.
    if (!anticipadas_.empty())
        if (std::optional<TRecordSet> filas = Anticipada(providerName, commandText, params))
            return std::move(*filas);
    const QString sql = Texto(providerName, commandText);
    return Nombrando(providerName, [&] {
        if (object_.IsReadOnlyProvider(providerName))
            return readOnly_->Query(sql, params);
        // An empty optional means that the road does not apply, not that there are no rows; a
        // query without rows still returns its empty set here.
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
    // The return type is spelled out because the branches return different pointer types. Only
    // errors raised while opening get the names; reading the cursor happens after Nombrando has
    // returned.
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
    // The read-only connection copies its parameters from database_ when it is first used, so one
    // made after this call starts from the parameters as left here.
    database_->SetParamValue(QStringLiteral("PASSWORD"), QString());
    readOnly_->OlvidarContrasena();
}

int TLocalAppServer::CallMethod(const QString& methodName, QVector<Variant>& args)
{
    // Cleared before the lookup, so even an unknown method name empties the kept results.
    anticipadas_.clear();   // a method may change what was read
    const TServerMethod* method = object_.FindMethod(methodName);
    if (!method)
        throw EDatabaseError(QStringLiteral("%1: unknown method '%2'").arg(object_.ProgramId, methodName));
    return (*method)(*database_, args);
}
