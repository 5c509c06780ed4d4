// SPDX-License-Identifier: Apache-2.0
// TClienteRed: the client side of the protocol "TCP": an IAppServer whose calls go to a
// zelmor-appserver over gRPC. The session's server argument is HOST[:PORT] (port 7443 by
// default); the workstation's zelmor.ini may name, in [ServidorAplicacion], the certificate
// that signs the server's (CertificadoCA, PEM; else the system's) and TextoPlano=1 for a server
// on this machine without TLS. The constructor logs in with the session's user and password and
// keeps only the session token. Rows arrive in chunks and are gathered into one record set. A
// stop (Interrupcion, also the calling thread's own) cancels the call, which ends its statement
// on the server. Opens anticipated together (IConsultasAnticipadas) travel in one round trip and
// are handed out, each once, to the GetRecords that asks for them. Failures raise EDatabaseError in Spanish ("Se perdió la conexión con el servidor
// de aplicaciones ..." when the server went away), a stop EAbort. One thread at a time.
#pragma once

#include "platform/DateTime.h"
#include "suite/data/AppServer.h"
#include "suite/data/ConsultasAnticipadas.h"

#include <memory>

class TClienteRed final : public IAppServer, public IConsultasAnticipadas {
public:
    TClienteRed(const TServerSession& session, const QString& serverName);
    ~TClienteRed() override;

    TRecordSet GetRecords(const QString& providerName, const QString& commandText,
                          const TParams& params) override;
    int CallMethod(const QString& methodName, QVector<Variant>& args) override;
    // The opens in rounds of AbrirVarios; a method call forgets what no open has taken.
    void Anticipar(const std::vector<TConsulta>& consultas) override;

    struct TInformacion {
        TDateTime Fecha = 0;
        QString Version;
    };
    TInformacion Informacion();

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};

namespace ZAppServerRed {

inline constexpr int PuertoPredeterminado = 7443;

// Makes the protocol "TCP" known to the suite's protocol registry, beside "LOCAL".
void RegisterTcpProtocol();
std::shared_ptr<IAppServer> ConnectTcp(const TServerSession& session, const QString& serverName);

}   // namespace ZAppServerRed
