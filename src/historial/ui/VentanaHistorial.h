// SPDX-License-Identifier: Apache-2.0
// The export history in the plug-in's window: the menu entry that shows a company's last runs
// (TFrmHistorial, a modal list: end, user, range, lines, outcome, file), the question before a
// run over a range already exported, and the warnings of a store that could not keep a run.
// User-interface thread only; errors reach the user through the suite's event guard.
#pragma once

#include "historial/HistorialInterfaz.h"

#include <QDialog>

#include <cstdint>

class QTableWidget;
class TFrmFormaProcesos;

extern const QString SMsgExportarDeNuevo;   // "¿Desea exportarlo de nuevo?"

class TFrmHistorial final : public QDialog {
    Q_OBJECT
public:
    TFrmHistorial(QWidget* parent, const std::vector<TRegistroCorrida>& corridas, std::int16_t empresa);
    QTableWidget* Tabla;
};

// Adds "Historial de exportaciones..." to the form's menu; it lists the runs of the session's
// company, from the stores of the session.
void AgregarMenuHistorial(TFrmFormaProcesos& forma);

// True when the run may go on: no done run of the company overlaps the range, or the user says
// to export it again.
bool ConfirmarSolapadas(QWidget* parent, THistorial& historial, std::int16_t empresa,
                        TDateTime desde, TDateTime hasta);

// Keeps the run in the history; what failed on the way is shown as one warning.
void GuardarCorrida(QWidget* parent, THistorial& historial, const TCorridaHistorial& corrida);
