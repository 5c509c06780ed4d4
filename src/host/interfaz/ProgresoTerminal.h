// SPDX-License-Identifier: Apache-2.0
// TProgresoTerminal: the process information of a long run on a terminal. It draws one
// progress line on standard error (rows done of total, rate, time left), at most ten times a
// second, and only when standard error is a terminal and the run is not quiet. Errors reported
// by the process are printed on their own lines. Ctrl-C is the stop button: InstalarCtrlC makes
// SIGINT set a flag that ContinuarProceso reads, so the row in hand is finished first; while
// InterrumpirConsultas is on (the grouped query runs) it also asks Interrupcion to end the
// running statement. A second Ctrl-C ends the process at once (exit code 130). The line fits
// the terminal's width; a terminal without escape codes (TERM=dumb or unset) gets the line
// redrawn over blanks instead. One thread (the signal handler only stores to atomics, or writes
// its line and exits).
#pragma once

#include "progress/InfoProceso.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <cstdio>

// What the progress line may use of the terminal it is drawn on.
struct TTerminal {
    int Columnas = 80;
    bool SinEscapes = false;
    // The terminal of `salida` (its window size, else $COLUMNS, else 80) and $TERM.
    static TTerminal De(std::FILE* salida);
};

class TProgresoTerminal : public IInfoProceso {
public:
    TProgresoTerminal(std::FILE* salida, bool mostrarBarra);
    TProgresoTerminal(std::FILE* salida, bool mostrarBarra, const TTerminal& terminal);
    ~TProgresoTerminal() override;

    // Routes SIGINT to the stop flag of every terminal progress object, once per process.
    // False, and nothing changed, when SIGINT was ignored at start.
    static bool InstalarCtrlC();
    static bool CtrlCPulsado();
    // While on, Ctrl-C also interrupts the running statement (Interrupcion::Solicitar).
    static void InterrumpirConsultas(bool activo);

    void Inicializar(std::int32_t pCantidadDeRegistros, bool pResetAll) override;
    void MensajeDelProceso(const QString& Value) override;
    void UltimoError(const QString& Value) override;
    void NombreItemActual(const QString& Value) override;
    void NombreItemActual(const QString& Value, std::int32_t pInRegActu) override;
    void EmpleadoActual(long double pIdentificacion, const QString& pNombre) override;
    void EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                        std::int32_t pInRegActu) override;
    void ItemActualTerminado() override;
    void EmpleadoActualTerminado() override;
    void EmpleadoActualTerminado(std::int32_t pInRegActu) override;
    void Finalizar() override;
    bool ContinuarProceso() const override;
    void SetContinuarProceso(bool Value) override;

    std::int32_t Errores() const { return errores_; }

    // The progress line for `hechos` of `total` after `ms` milliseconds (no terminal codes).
    static QString Linea(std::int64_t hechos, std::int64_t total, std::int64_t ms, int ancho);
    // The same line fitted to `columnas` (one column left for the cursor): the bar up to 30
    // wide shrinks first, then the text is cut.
    static QString LineaAjustada(std::int64_t hechos, std::int64_t total, std::int64_t ms,
                                 int columnas);

private:
    void Avanzar(std::int64_t hechos);
    void Dibujar();
    void Borrar();

    std::FILE* salida_;
    bool barra_;
    TTerminal terminal_;
    qsizetype largoDibujado_ = 0;
    bool continuar_ = true;
    bool dibujada_ = false;
    std::int64_t total_ = 0;
    std::int64_t hechos_ = 0;
    std::int32_t errores_ = 0;
    QElapsedTimer reloj_;
    std::int64_t ultimoDibujo_ = -1000;
};
