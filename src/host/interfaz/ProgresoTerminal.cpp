// SPDX-License-Identifier: Apache-2.0
#include "ProgresoTerminal.h"

#include "suite/data/Interrupcion.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Process-wide because a signal handler receives no object. Nothing here sets it back to false, so
// one press stops the current progress object and those created after it.
std::atomic<bool> gCtrlC{false};
std::atomic<bool> gInterrumpirConsultas{false};

// The first Ctrl-C is the stop button: the run ends after the row it is on, and during the
// grouped query the statement ends. A second one ends the process at once: a server that stopped
// answering would otherwise hold the run and every further Ctrl-C. The lines stream into an
// unnamed file until the end, so the old file stays.
extern "C" void AlRecibirSigint(int)
{
    // exchange returns the previous value, so the first press reads false and goes on below, and
    // the second reads true.
    if (gCtrlC.exchange(true)) {
        static constexpr char Mensaje[] =
            "\nProceso interrumpido por un segundo Ctrl-C: no se reemplazó ningún archivo.\n";
        // write and _exit may be called from a signal handler; fprintf and exit may not, since the
        // signal can arrive while the run holds stdio's locks. The - 1 leaves out the terminating
        // zero.
        [[maybe_unused]] const auto escrito = ::write(STDERR_FILENO, Mensaje, sizeof Mensaje - 1);
        ::_exit(130);
    }
    if (gInterrumpirConsultas.load())
        Interrupcion::Solicitar();
}

QString Duracion(std::int64_t segundos)
{
    // 3725 seconds give h = 1, m = 62 % 60 = 2 and s = 5, shown as 1:02:05; 125 seconds give 2:05,
    // without the hours.
    const auto h = segundos / 3600, m = segundos / 60 % 60, s = segundos % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

}  // namespace

TTerminal TTerminal::De(std::FILE* salida)
{
    TTerminal t;
    winsize ventana {};
    bool ok = false;
    const int columnas = qEnvironmentVariableIntValue("COLUMNS", &ok);
    // The ioctl fails on a pipe or a regular file, and a terminal that does not know its size
    // reports 0 columns. Both cases fall back to COLUMNS, and without a positive number there the
    // default width stays.
    if (ioctl(fileno(salida), TIOCGWINSZ, &ventana) == 0 && ventana.ws_col > 0)
        t.Columnas = ventana.ws_col;
    else if (ok && columnas > 0)
        t.Columnas = columnas;
    const QByteArray term = qgetenv("TERM");
    t.SinEscapes = term.isEmpty() || term == "dumb";
    return t;
}

TProgresoTerminal::TProgresoTerminal(std::FILE* salida, bool mostrarBarra)
    : TProgresoTerminal(salida, mostrarBarra, TTerminal::De(salida))
{
}

TProgresoTerminal::TProgresoTerminal(std::FILE* salida, bool mostrarBarra, const TTerminal& terminal)
    : salida_(salida), barra_(mostrarBarra), terminal_(terminal)
{
    reloj_.start();
}

TProgresoTerminal::~TProgresoTerminal()
{
    // Also clears the line when an exception ends the run, so salida must still be open when the
    // object is destroyed.
    Borrar();
}

bool TProgresoTerminal::InstalarCtrlC()
{
    struct sigaction anterior {};
    sigaction(SIGINT, nullptr, &anterior);
    // A script that starts the run in the background ignores SIGINT for it: that stays so.
    if (anterior.sa_handler == SIG_IGN)
        return false;
    // Zeroed, so SA_RESTART is not set: a blocking system call that the signal interrupts can
    // return EINTR instead of resuming.
    struct sigaction accion {};
    accion.sa_handler = AlRecibirSigint;
    sigemptyset(&accion.sa_mask);
    sigaction(SIGINT, &accion, nullptr);
    return true;
}

void TProgresoTerminal::InterrumpirConsultas(bool activo)
{
    // Store first, then look at gCtrlC. The handler goes the other way round, setting gCtrlC and
    // then reading this flag, so a press at any moment is seen by at least one side.
    gInterrumpirConsultas.store(activo);
    if (activo && gCtrlC.load())
        Interrupcion::Solicitar();   // pressed before the statement started
}

bool TProgresoTerminal::CtrlCPulsado()
{
    return gCtrlC.load();
}

QString TProgresoTerminal::Linea(std::int64_t hechos, std::int64_t total, std::int64_t ms,
                                 int ancho)
{
    // An empty run counts as complete, which also avoids dividing by zero.
    const double fraccion = total > 0 ? double(hechos) / double(total) : 1.0;
    const int llenos = int(fraccion * ancho);
    // 500 of 2000 rows after 1000 ms are 500 rows/s, so the 1500 left take 3 s, shown as 0:03.
    // With no time or no rows yet the rate is 0, and both rate and time left are omitted.
    const double porSegundo = ms > 0 ? hechos * 1000.0 / double(ms) : 0.0;
    QString linea = QLatin1Char('[') + QString(llenos, QLatin1Char('#'))
                    + QString(ancho - llenos, QLatin1Char('.')) + QStringLiteral("] ")
                    + QStringLiteral("%1/%2 filas").arg(hechos).arg(total);
    if (porSegundo > 0) {
        linea += QStringLiteral("  %1 filas/s").arg(qint64(porSegundo));
        linea += QStringLiteral("  faltan %1").arg(Duracion(qint64((total - hechos) / porSegundo)));
    }
    return linea;
}

QString TProgresoTerminal::LineaAjustada(std::int64_t hechos, std::int64_t total, std::int64_t ms,
                                         int columnas)
{
    const int disponible = qMax(columnas - 1, 1);
    // A bar of width 0 measures everything else in the line. If that takes 45 characters, 80
    // columns leave 79 - 45 = 34, clamped to 30, and 60 columns leave a bar of 14.
    const qsizetype sinBarra = Linea(hechos, total, ms, 0).size();
    const int ancho = int(std::clamp<qsizetype>(disponible - sinBarra, 0, 30));
    return Linea(hechos, total, ms, ancho).left(disponible);
}

void TProgresoTerminal::Inicializar(std::int32_t pCantidadDeRegistros, bool /*pResetAll*/)
{
    total_ = pCantidadDeRegistros;
    hechos_ = 0;
    reloj_.restart();
    // Far enough back that the first draw passes the 100 ms limit in Dibujar, even at elapsed time
    // 0.
    ultimoDibujo_ = -1000;
}

void TProgresoTerminal::MensajeDelProceso(const QString& Value)
{
    if (barra_)
        std::fprintf(salida_, "%s\n", qPrintable(Value));
}

void TProgresoTerminal::UltimoError(const QString& Value)
{
    if (Value.isEmpty())
        return;
    ++errores_;
    // The error would otherwise start on top of the progress line; the next Dibujar brings the
    // line back.
    Borrar();
    std::fprintf(salida_, "%s\n", Value.toLocal8Bit().constData());
}

void TProgresoTerminal::NombreItemActual(const QString&) {}
void TProgresoTerminal::NombreItemActual(const QString&, std::int32_t) {}
void TProgresoTerminal::EmpleadoActual(long double, const QString&) {}
void TProgresoTerminal::EmpleadoActual(long double, const QString&, std::int32_t) {}

void TProgresoTerminal::ItemActualTerminado()
{
    Avanzar(hechos_ + 1);
}

void TProgresoTerminal::EmpleadoActualTerminado()
{
    Avanzar(hechos_ + 1);
}

void TProgresoTerminal::EmpleadoActualTerminado(std::int32_t pInRegActu)
{
    Avanzar(pInRegActu);
}

void TProgresoTerminal::Avanzar(std::int64_t hechos)
{
    // The mask below lets multiples of 1024 through, and the last row is let through too, so a run
    // of 500 rows still draws its final state.
    hechos_ = hechos;
    // Looking at the clock on every row would cost more than the row itself.
    if (barra_ && ((hechos_ & 1023) == 0 || hechos_ == total_))
        Dibujar();
}

void TProgresoTerminal::Dibujar()
{
    const std::int64_t ahora = reloj_.elapsed();
    // The last row ignores the limit, or the line could stop short of the total.
    if (ahora - ultimoDibujo_ < 100 && hechos_ != total_)
        return;
    ultimoDibujo_ = ahora;
    const QString linea = LineaAjustada(hechos_, total_, ahora, terminal_.Columnas);
    if (terminal_.SinEscapes) {
        // Blanks cover what a longer line before left.
        const QString relleno(qMax<qsizetype>(largoDibujado_ - linea.size(), 0), QLatin1Char(' '));
        std::fprintf(salida_, "\r%s%s", qPrintable(linea), qPrintable(relleno));
    } else {
        std::fprintf(salida_, "\r%s\033[K", qPrintable(linea));
    }
    std::fflush(salida_);
    // Kept so that the next draw or Borrar knows how many characters to blank on a terminal
    // without escapes.
    largoDibujado_ = linea.size();
    dibujada_ = true;
}

void TProgresoTerminal::Borrar()
{
    // Makes a repeated call harmless: after Finalizar the destructor writes nothing.
    if (!dibujada_)
        return;
    if (terminal_.SinEscapes)
        std::fprintf(salida_, "\r%s\r", qPrintable(QString(largoDibujado_, QLatin1Char(' '))));
    else
        std::fprintf(salida_, "\r\033[K");
    std::fflush(salida_);
    largoDibujado_ = 0;
    dibujada_ = false;
}

void TProgresoTerminal::Finalizar()
{
    Borrar();
}

bool TProgresoTerminal::ContinuarProceso() const
{
    // Either source stops the run, and SetContinuarProceso(true) does not undo a Ctrl-C.
    return continuar_ && !gCtrlC.load();
}

void TProgresoTerminal::SetContinuarProceso(bool Value)
{
    continuar_ = Value;
}
