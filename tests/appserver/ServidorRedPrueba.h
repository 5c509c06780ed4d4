// SPDX-License-Identifier: Apache-2.0
// A zelmor-appserver service for tests, in this process on 127.0.0.1 with TLS: a throw-away
// certificate made with openssl at first use, a users file holding ana/secreto, the alias
// ZELMOR_TEST on the test's database and the workstation's zelmor.ini that trusts the
// certificate. Extra lines go into the [ServidorAplicacion] section (limits of a test).
#pragma once

#include "appserver/red/ServidorRed.h"
#include "suite/data/AppServer.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace RedPrueba {

// The certificate and key files (made once per process); empty with `why` when openssl fails.
bool Certificado(QString& cert, QString& clave, QString& why);

class TServidorPrueba {
public:
    // `carpeta` holds the files; `aliasParams` connect to the test's database.
    TServidorPrueba(const QString& carpeta, const QStringList& aliasParams,
                    const QStringList& extra = {});
    ~TServidorPrueba();

    int Puerto() const { return servidor_->Puerto(); }
    TServidorRed& Servidor() { return *servidor_; }
    QString ConfigServidor() const { return carpeta_ + QStringLiteral("/servidor.ini"); }
    QString ConfigEstacion() const { return carpeta_ + QStringLiteral("/estacion.ini"); }
    // A session of the protocol TCP towards this server.
    TServerSession Sesion(const QString& usuario, const QString& password) const;

private:
    QString carpeta_;
    std::unique_ptr<TServidorRed> servidor_;
};

}   // namespace RedPrueba
