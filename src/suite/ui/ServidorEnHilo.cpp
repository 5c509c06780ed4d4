// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/ServidorEnHilo.h"

#include "platform/Exceptions.h"
#include "suite/data/Interrupcion.h"
#include "suite/ui/TrabajoEnHilo.h"

namespace {

// Runs each call of an application server on a worker thread and brings the result back to the
// caller. The methods copy their arguments and give EjecutarEnHilo a lambda, in which Conectar
// makes a server with the factory and lends it to the call. EjecutarEnHilo returns only after
// joining the worker, so the locals captured by reference outlive it and need no lock.
// SinDetencion then turns a pending stop into EAbort before a result is handed over.
void Conectar(const TServidorEnHilo::TFabrica& fabrica, const std::function<void(IAppServer&)>& uso)
{
    std::shared_ptr<IAppServer> servidor = fabrica();
    if (!servidor)
        throw EDatabaseError(QStringLiteral("No hay servidor de aplicaciones para la consulta"));
    uso(*servidor);
}

// A stop that arrives after the statement has ended still ends the call: the user asked for it.
void SinDetencion()
{
    if (Interrupcion::Solicitada()) throw EAbort(QString());
}

}  // namespace

TServidorEnHilo::TServidorEnHilo(TFabrica fabrica) : fabrica_(std::move(fabrica)) {}

TRecordSet TServidorEnHilo::GetRecords(const QString& providerName, const QString& commandText,
                                       const TParams& params)
{
    // The worker reads copies only: nothing of the caller's is shared while it runs.
    const QString proveedor = providerName;
    const QString texto = commandText;
    const TParams parametros = params;
    TRecordSet resultado;
    EjecutarEnHilo([&] {
        Conectar(fabrica_, [&](IAppServer& servidor) {
            resultado = servidor.GetRecords(proveedor, texto, parametros);
        });
    });
    SinDetencion();
    return resultado;
}

std::unique_ptr<ICursorFilas> TServidorEnHilo::AbrirCursor(const QString& providerName,
                                                           const QString& commandText,
                                                           const TParams& params)
{
    const QString proveedor = providerName;
    const QString texto = commandText;
    const TParams parametros = params;
    // Held by a local owner, so a cursor already made is destroyed if SinDetencion raises.
    std::unique_ptr<ICursorFilas> cursor;
    EjecutarEnHilo([&] {
        Conectar(fabrica_, [&](IAppServer& servidor) {
            cursor = servidor.AbrirCursor(proveedor, texto, parametros);
        });
    });
    SinDetencion();
    return cursor;
}

int TServidorEnHilo::CallMethod(const QString& methodName, QVector<Variant>& args)
{
    const QString metodo = methodName;
    // The worker changes this copy. It reaches args only after the call has ended without an error
    // or a stop, so a failed call leaves the caller's values as they were.
    QVector<Variant> argumentos = args;
    int estado = 0;
    EjecutarEnHilo([&] {
        Conectar(fabrica_,
                 [&](IAppServer& servidor) { estado = servidor.CallMethod(metodo, argumentos); });
    });
    SinDetencion();
    args = argumentos;
    return estado;
}
