// SPDX-License-Identifier: Apache-2.0
// TLocalAppServer: an application-server object running in the client's process, on its own direct
// database connection (owned, opened on first use). Every provider runs its text as one read-only
// query through TReadOnlyQuery::Gate (one SELECT or WITH statement that the engine holds to change
// no data); the read-only providers ("DtsPTemporal") do so on a second connection that cannot
// write. The interface's grouped query may run split over connections of worker threads
// (ConsultaPartida), or on PostgreSQL as a COPY on the connection's own PGconn (ConsultaPostgres,
// for that exact text only), returning the same rows in the same order. On PostgreSQL it takes
// anticipated lookups (IConsultasAnticipadas) in one transaction. Errors are
// EDatabaseError naming the server object and the provider. One thread.
#pragma once

#include "ServerObject.h"
#include "suite/data/AppServer.h"
#include "suite/data/ConsultasAnticipadas.h"

#include <QHash>

#include <memory>
#include <optional>
#include <unordered_map>

class TDirectDatabase;
class TReadOnlyQuery;

class TLocalAppServer final : public IAppServer, public IConsultasAnticipadas {
public:
    TLocalAppServer(TServerObject object, std::unique_ptr<TDirectDatabase> database);
    ~TLocalAppServer() override;

    TRecordSet GetRecords(const QString& providerName, const QString& commandText,
                          const TParams& params) override;
    int CallMethod(const QString& methodName, QVector<Variant>& args) override;
    // GetRecords as a cursor: the split grouped query and PostgreSQL's COPY road keep their
    // blocks in a deposit (memory, then the temporary folder); any other text is one block.
    std::unique_ptr<ICursorFilas> AbrirCursor(const QString& providerName,
                                              const QString& commandText,
                                              const TParams& params) override;

    // On PostgreSQL the opens are run together in one read-only transaction (a lookup is one
    // round trip there, not three) and kept for the GetRecords that asks for exactly one of
    // them; elsewhere nothing is kept, the separate opens cost the same.
    bool Conviene() const override;
    void Anticipar(const std::vector<TConsulta>& consultas) override;

    TDirectDatabase& Database() { return *database_; }
    // Both connections' parameters drop the password once they are open (a server that logged
    // a user in keeps no password).
    void OlvidarContrasena();

private:
    // The provider's text as it runs here, after its checks; EDatabaseError when refused.
    QString Texto(const QString& providerName, const QString& commandText) const;
    // Runs `consulta`, naming the server object and provider in its database errors.
    template <typename F>
    auto Nombrando(const QString& providerName, F&& consulta);

    struct TAnticipada {
        TConsulta Consulta;
        TRecordSet Filas;
    };
    // The kept result of exactly this open, taken out; nothing when none.
    std::optional<TRecordSet> Anticipada(const QString& providerName, const QString& commandText,
                                         const TParams& params);

    TServerObject object_;
    std::unique_ptr<TDirectDatabase> database_;
    std::unique_ptr<TReadOnlyQuery> readOnly_;
    std::unordered_multimap<QString, TAnticipada> anticipadas_;   // by provider and text
};
