// SPDX-License-Identifier: Apache-2.0
// InstalarTraduccionesQt: Qt's own texts (dialog buttons, the file dialog, an edit's context
// menu) in Spanish, as the suite's own texts are: loads Debian's qtbase_es.qm from Qt's
// translations folder into the application once; later calls do nothing. The host calls it at
// start and every process form on creation, so the suite's windows are Spanish under any host;
// the console commands call it too, for the command-line parser's texts.
// True when the translations are installed (false without a QCoreApplication or without the
// file: Qt's texts then stay English). User-interface thread only.
//
// OpcionAyuda: -h/--help for a command-line parser, in place of addHelpOption, whose text the
// Spanish translation lacks; OpcionVersion: --version. The three programs share the rest of
// their command-line conventions here: help wrapped at 80 columns, usage errors in one style,
// and output that must arrive.
#pragma once

#include <QCommandLineOption>
#include <QString>

#include <cstdio>

bool InstalarTraduccionesQt();

QCommandLineOption OpcionAyuda();
QCommandLineOption OpcionVersion();

// `texto`'s paragraphs wrapped at word boundaries to lines of at most `ancho` characters.
QString EnvolverTexto(const QString& texto, int ancho = 79);

// "<programa>: <error>" and the hint line "Pruebe «<programa> --help».", for standard error.
QString MensajeDeUso(const QString& programa, const QString& error);

// Writes `texto` (a line end added when missing) and flushes: false when it did not arrive (a
// full device, a closed pipe).
bool EscribirCompleto(std::FILE* salida, const QString& texto);

// Qt's warning that XDG_RUNTIME_DIR is not set (cron, systemd, su) is not the program's to
// show: a message handler that drops it and passes every other message on. Once, at start.
void SilenciarAvisoRuntimeDir();
