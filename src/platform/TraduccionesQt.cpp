// SPDX-License-Identifier: Apache-2.0
#include "platform/TraduccionesQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

// Puts Qt's own texts in Spanish and gives command-line programs common pieces for their output.
// Order matters at start: InstalarTraduccionesQt needs an existing QCoreApplication, while
// SilenciarAvisoRuntimeDir must run before Qt gives the warning it drops. EnvolverTexto and
// MensajeDeUso build text that EscribirCompleto can then write.
bool InstalarTraduccionesQt()
{
    // The translator is a child of the application: it lives and goes with it.
    static QPointer<QTranslator> instalado;
    // The QPointer turns null when the application deletes the translator, so a later application
    // gets its own.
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

QCommandLineOption OpcionVersion()
{
    return QCommandLineOption(QStringLiteral("version"), QStringLiteral("Muestra la versión."));
}

QString EnvolverTexto(const QString& texto, int ancho)
{
    QStringList lineas;
    for (const QString& parrafo : texto.split(QLatin1Char('\n'))) {
        QString linea;
        for (const QString& palabra : parrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The 1 is the joining blank: at ancho 79, a line of 70 takes a word of 8 but not one
            // of 9. A word longer than ancho stands uncut on its own line.
            if (!linea.isEmpty() && linea.size() + 1 + palabra.size() > ancho) {
                lineas << linea;
                linea.clear();
            }
            linea += (linea.isEmpty() ? QString() : QStringLiteral(" ")) + palabra;
        }
        // Added even when empty, so blank lines in texto survive.
        lineas << linea;
    }
    return lineas.join(QLatin1Char('\n'));
}

QString MensajeDeUso(const QString& programa, const QString& error)
{
    // One arg call replaces both marks in a single pass, so a "%1" inside error stays as text.
    return QStringLiteral("%1: %2\nPruebe «%1 --help».").arg(programa, error.trimmed());
}

bool EscribirCompleto(std::FILE* salida, const QString& texto)
{
    const QByteArray bytes = (texto.endsWith(QLatin1Char('\n')) ? texto : texto + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), salida);
    return std::fflush(salida) == 0 && !std::ferror(salida);
}

namespace {

QtMessageHandler gAnterior = nullptr;

void SinAvisoRuntimeDir(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (tipo == QtWarningMsg && texto.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (gAnterior)
        gAnterior(tipo, contexto, texto);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, texto)));
}

}  // namespace

void SilenciarAvisoRuntimeDir()
{
    // The static runs the lambda once. A second install would store this handler in gAnterior, and
    // passing a message on would recurse without end.
    static const bool instalado = [] {
        gAnterior = qInstallMessageHandler(SinAvisoRuntimeDir);
        return true;
    }();
    (void)instalado;
}
