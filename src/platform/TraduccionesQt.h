// InstalarTraduccionesQt: Qt's own texts (dialog buttons, the file dialog, an edit's context
// menu) in Spanish, as the suite's own texts are: loads Debian's qtbase_es.qm from Qt's
// translations folder into the application once; later calls do nothing. The host calls it at
// start and every process form on creation, so the suite's windows are Spanish under any host;
// the console commands call it too, for the command-line parser's texts.
// True when the translations are installed (false without a QCoreApplication or without the
// file: Qt's texts then stay English). User-interface thread only.
//
// OpcionAyuda: -h/--help for a command-line parser, in place of addHelpOption, whose text the
// Spanish translation lacks.
#pragma once

#include <QCommandLineOption>

bool InstalarTraduccionesQt();

QCommandLineOption OpcionAyuda();
