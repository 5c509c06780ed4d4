// SPDX-License-Identifier: Apache-2.0
#include "VentanaHistorial.h"

#include "library/UGnLibre.h"
#include "platform/SysUtils.h"
#include "suite/session/Application.h"
#include "suite/ui/EventGuard.h"
#include "suite/ui/FrmFormaProcesos.h"
#include "suite/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows a company's past exports and speaks to the user about the history before and after a run.
// ConfirmarSolapadas belongs before the export and GuardarCorrida after it, both on the THistorial
// the caller passes, whereas the menu entry builds its own from the session each time it is
// chosen. Trouble with the history arrives as lists of texts, shown joined in one warning, after
// which the work goes on.
const QString SMsgExportarDeNuevo = QStringLiteral("¿Desea exportarlo de nuevo?");

namespace {

constexpr int MaxCorridas = 200;   // the window shows the last ones

void Mostrar(QWidget* parent)
{
    const std::int16_t empresa = EmpresaDeSesion(Application.Tag());
    THistorial historial = THistorial::DeLaSesion(TDtmGnLibre::Instancia());
    std::vector<TRegistroCorrida> corridas = historial.Corridas(empresa);
    if (!historial.Avisos.isEmpty())
        MessageBoxes().Warning(parent, historial.Avisos.join(QLatin1Char('\n')));
    // Cuts the tail, so it keeps the latest runs only as long as the list starts with the newest,
    // as the window's title says: of 350 runs the first 200 stay.
    if (corridas.size() > size_t(MaxCorridas))
        corridas.resize(size_t(MaxCorridas));
    TFrmHistorial ventana(parent, corridas, empresa);
    ventana.exec();
}

}  // namespace

TFrmHistorial::TFrmHistorial(QWidget* parent, const std::vector<TRegistroCorrida>& corridas,
                             std::int16_t empresa)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHistorial"));
    setWindowTitle(QStringLiteral("Historial de exportaciones - empresa %1").arg(empresa));
    auto* capa = new QVBoxLayout(this);
    auto* titulo = new QLabel(corridas.empty() ? QStringLiteral("No hay exportaciones registradas.")
                                               : QStringLiteral("Últimas exportaciones, la más "
                                                                "reciente primero:"),
                              this);
    capa->addWidget(titulo);
    Tabla = new QTableWidget(int(corridas.size()), 7, this);
    Tabla->setObjectName(QStringLiteral("Tabla"));
    Tabla->setHorizontalHeaderLabels({QStringLiteral("Fin"), QStringLiteral("Usuario"),
                                      QStringLiteral("Desde"), QStringLiteral("Hasta"),
                                      QStringLiteral("Líneas"), QStringLiteral("Resultado"),
                                      QStringLiteral("Archivo")});
    Tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabla->verticalHeader()->hide();
    for (int i = 0; i < int(corridas.size()); ++i) {
        const TRegistroCorrida& r = corridas[size_t(i)];
        // These seven cells must keep the order of the header labels and of the column numbers
        // tested below: 4 is the line count, 5 the outcome, with the run's error as its tooltip,
        // and 6 the file, whose path may be too long for the column.
        const QStringList celdas = {r.Fin.toString(QStringLiteral("yyyy-MM-dd HH:mm")), r.Usuario,
                                    DateToStr(r.Desde), DateToStr(r.Hasta), QString::number(r.Lineas),
                                    TextoResultado(r.Resultado), r.Archivo};
        for (int c = 0; c < celdas.size(); ++c) {
            auto* item = new QTableWidgetItem(celdas[c]);
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 5 && !r.Mensaje.isEmpty()) item->setToolTip(r.Mensaje);
            if (c == 6) item->setToolTip(r.Archivo);
            // The table takes ownership of the item.
            Tabla->setItem(i, c, item);
        }
    }
    Tabla->resizeColumnsToContents();
    Tabla->horizontalHeader()->setStretchLastSection(true);
    capa->addWidget(Tabla);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it through rejected, not accepted.
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    capa->addWidget(botones);
    resize(900, 400);
}

void AgregarMenuHistorial(TFrmFormaProcesos& forma)
{
    QMenu* menu = forma.MnMnuPrincipal->addMenu(QStringLiteral("Hi&storial"));
    QAction* accion = menu->addAction(QStringLiteral("Historial de &exportaciones..."));
    accion->setObjectName(QStringLiteral("AcnHistorial"));
    // With `forma` as the context object the connection ends when the form is destroyed, so the
    // captured reference is not used after that. Guard goes around the whole handler because Qt
    // does not support exceptions leaving a slot.
    QObject::connect(accion, &QAction::triggered, &forma,
                     [&forma] { Guard(&forma, [&forma] { Mostrar(&forma); }); });
}

bool ConfirmarSolapadas(QWidget* parent, THistorial& historial, std::int16_t empresa,
                        TDateTime desde, TDateTime hasta)
{
    // Solapadas runs before Avisos is looked at, so that the warning comes ahead of the question.
    const QString texto = TextoSolapadas(historial.Solapadas(empresa, desde, hasta));
    if (!historial.Avisos.isEmpty()) {
        MessageBoxes().Warning(parent, historial.Avisos.join(QLatin1Char('\n')));
        // The caller goes on using this object; texts left here could be shown a second time.
        historial.Avisos.clear();
    }
    // An empty text means no overlap and answers true without asking.
    return texto.isEmpty()
           || MessageBoxes().Confirm(parent, texto + QStringLiteral("\n\n") + SMsgExportarDeNuevo);
}

void GuardarCorrida(QWidget* parent, THistorial& historial, const TCorridaHistorial& corrida)
{
    // The run's own warnings come first, then those from keeping it.
    const QStringList avisos = corrida.Avisos + historial.Guardar(corrida.Registro());
    if (!avisos.isEmpty())
        MessageBoxes().Warning(parent, avisos.join(QLatin1Char('\n')));
}
