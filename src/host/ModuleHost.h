// SPDX-License-Identifier: Apache-2.0
// TModuleHost: one process module loaded the way the suite's host loads it. Open loads the file
// and resolves the entry points it needs (clear error text when it cannot, also for a file cut
// shorter than its loadable segments, which would otherwise fault when touched); Load hands it the
// session through ZOpLoadDllW and finds the returned window; Close calls ZOpUnLoadDll (also after
// a failed load, which may leave objects behind) and only then unloads the file. The module's
// exceptions reach the caller of Load and Resize as the platform's exceptions. The destructor
// closes. User-interface thread only.
#pragma once

#include "plugin/CNmIbrax.h"

#include <QLibrary>
#include <QString>

#include <cstdint>

class QWidget;

struct TModuleSession {
    int32_t HandleTareas = 0;
    QString Protocolo;
    QString AliasCnx;
    QString Servidor;
    QString Usuario;
    QString Password;
    QString Empresa;
    QString ParamsExtra;
    QString VersionFecha;    // "version;date"
};

class TModuleHost {
public:
    TModuleHost() = default;
    ~TModuleHost();
    TModuleHost(const TModuleHost&) = delete;
    TModuleHost& operator=(const TModuleHost&) = delete;

    // Empty on success, else what went wrong.
    QString Open(const QString& path);
    bool IsOpen() const { return loadW_ != nullptr; }

    // The module's window; raises what the module raises, Exception when no window comes back.
    QWidget* Load(const TModuleSession& session);
    void Resize(int32_t width, int32_t height);
    void Resize(const QString& width, const QString& height);
    void Close();

private:
    QLibrary library_;
    TZOpLoadDllW loadW_ = nullptr;
    TZOpUnLoadDll unload_ = nullptr;
    TCambiarTamano resize_ = nullptr;
    TCambiarTamanoW resizeW_ = nullptr;
    bool loaded_ = false;
};
