// SPDX-License-Identifier: Apache-2.0
// TRemoteConnection: the connection to the application server that remote datasets name as their
// remote server (the process form's `DCOMCnction`). It resolves its server from the session it is
// given, through the protocol registry, on Open() or on first use; it owns the server it obtained
// (shared with nothing but the datasets' calls). Errors are EDatabaseError; the password of the
// session never appears in a message. One thread.
#pragma once

#include "suite/session/Export.h"

#include "AppServer.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class ZSUITE_EXPORT TRemoteConnection : public QObject {
    Q_OBJECT
public:
    explicit TRemoteConnection(QObject* owner = nullptr);
    ~TRemoteConnection() override;

    QString Name() const { return objectName(); }

    // Form-description settings: the server's class id (registry form) and program id.
    QString ServerGUID;
    QString ServerName;

    void SetSession(const TServerSession& session);
    const TServerSession& Session() const { return session_; }

    void Open();           // resolves the server; raises on an unknown protocol or alias
    void Close();
    bool Connected() const { return server_ != nullptr; }
    void SetConnected(bool connected) { connected ? Open() : Close(); }

    // For tests and transports built elsewhere: use this server instead of resolving one.
    void SetServer(std::shared_ptr<IAppServer> server);

    // The server object, opening the connection on first use.
    IAppServer& AppServer();
    // Late-bound call by name, arguments by reference; returns the method's status.
    int CallMethod(const QString& methodName, QVector<Variant>& args);

signals:
    void AfterConnect();
    void AfterDisconnect();

private:
    TServerSession session_;
    std::shared_ptr<IAppServer> server_;
};
