/*
 * Adds Qt's Spanish base translation to the running application, remembering the installed
 * translator between calls, and builds the parser's help option.
 */
#include "platform/TraduccionesQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool InstalarTraduccionesQt()
{
    // The translator is a child of the application: it lives and goes with it.
    static QPointer<QTranslator> instalado;
    // QPointer turns null when the application deletes its child, so a later application in the
    // same process loads the file afresh.
    if (instalado) return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    auto* traductor = new QTranslator(app);
    if (!traductor->load(QStringLiteral("qtbase_es"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return false;
    }
    QCoreApplication::installTranslator(traductor);
    instalado = traductor;
    return true;
}

QCommandLineOption OpcionAyuda()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Muestra esta ayuda."));
}
