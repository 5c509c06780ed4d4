// SPDX-License-Identifier: Apache-2.0
// The host's command line: the session it hands the module (protocol, connection alias, server,
// user, company, extra parameters) and how to run (module file, configuration file, initial size,
// quit timer for scripted runs). The password is never an option: it comes from ZELMOR_PASSWORD
// or a dialog (PasswordPrompt.h). Parsing reports problems as text; nothing here throws.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct THostOptions {
    QString Protocolo = QStringLiteral("LOCAL");
    QString AliasCnx;        // empty: the configuration file's first alias
    QString Servidor;
    QString Usuario;
    int32_t Empresa = 0;     // company code, also the application object's tag
    QString ParamsExtra;
    QString ConfigPath;      // empty: the configuration search order
    QString ModulePath;      // empty: lib/CNmIbrax.pmdl beside the host's bin/
    QString Ancho;           // initial size as texts, through CambiarTamanoW; empty: none
    QString Alto;
    int QuitAfterMs = -1;    // >= 0: quit that long after the window shows
    QStringList Avisos;      // the configuration's warnings, set by ResolveAlias
};

struct THostParse {
    std::optional<THostOptions> Options;   // empty when the program should end
    QString Output;                        // help or version text for stdout
    QString Error;                         // problem for stderr
    int ExitCode = 0;
};

THostParse ParseHostOptions(const QStringList& arguments);

// The module next to the host: <bin>/../lib/<multiarch>/zelmor/CNmIbrax.pmdl when installed,
// else the build tree's <bin>/../lib/CNmIbrax.pmdl.
QString DefaultModulePath(const QString& applicationDir);

// Fills the alias from the configuration file when none was given and checks that the file
// names it; fixes the process regional settings from the file's Regional (else the
// environment's) and keeps its warnings. Returns an error text, empty when all is well.
QString ResolveAlias(THostOptions& options);
