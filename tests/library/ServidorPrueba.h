// SPDX-License-Identifier: Apache-2.0
// A test database reached through the application server's "LOCAL" protocol, with the log
// tables GN_DLOGE, GN_LOGPR, GN_RGPRO and the company table GN_EMPRE, and a fake server that
// records every late-bound call and answers with scripted statuses.
#pragma once

#include "DataTestSupport.h"

#include "suite/data/AppServer.h"
#include "suite/data/RemoteConnection.h"

#include <QVector>

#include <memory>

class TServidorPrueba {
public:
    explicit TServidorPrueba(DataTest::Backend pBackend);
    DataTest::TestDatabase& Base() { return *db_; }
    TRemoteConnection& Conexion() { return conexion_; }

    void InsertarLog(int pEmpresa, int pSesion, const char* pUsuario, const char* pPrograma,
                     int pHilo, const QString& pTexto);
    void InsertarCabecera(int pEmpresa, int pSesion, const char* pUsuario, const char* pPrograma);
    void InsertarRegistro(int pEmpresa, int pCorrida, const char* pUsuario, const char* pPrograma);
    void InsertarEmpresa(int pEmpresa, const QString& pNombre, const QString& pNit,
                         const QByteArray& pLogo);
    // Rows of the table whose condition (plain SQL of the test) holds.
    int Contar(const QString& pTabla, const QString& pCondicion = QStringLiteral("1 = 1"));

private:
    std::unique_ptr<DataTest::TestDatabase> db_;
    TRemoteConnection conexion_;
};

// Records each CallMethod (name and a copy of the arguments) and answers from Estados in turn
// (0 once they run out), putting Mensaje into the third argument on a status of 1.
class TServidorFalso : public IAppServer {
public:
    TRecordSet GetRecords(const QString&, const QString&, const TParams&) override { return {}; }
    int CallMethod(const QString& methodName, QVector<Variant>& args) override;

    QVector<int> Estados;
    QString Mensaje;
    QStringList Metodos;
    QVector<QVector<Variant>> Peticiones;  // the first argument's elements of each call
};
