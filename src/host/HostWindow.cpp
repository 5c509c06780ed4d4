// SPDX-License-Identifier: Apache-2.0
#include "host/HostWindow.h"

#include "host/ModuleHost.h"
#include "suite/ui/EventGuard.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QStatusBar>

// Keeps a module's window filling the area below the menu bar. Embed moves the window into area_
// and sizes the frame around it; from then on the event filter installed here turns each resize of
// area_ into ForwardSize, which passes the area's size to the module.
THostWindow::THostWindow(TModuleHost& module) : module_(module), area_(new QWidget(this))
{
    setObjectName(QStringLiteral("FrmZelmor"));
    area_->setObjectName(QStringLiteral("PnlProceso"));
    setCentralWidget(area_);
    area_->installEventFilter(this);
    // Alt+H: Alt+A belongs to the process forms' "&Aceptar", which a menu letter would take.
    QMenu* file = menuBar()->addMenu(QStringLiteral("Arc&hivo"));
    file->addAction(QStringLiteral("&Salir"), QKeySequence::Quit, this, &QWidget::close);
}

void THostWindow::Embed(QWidget* moduleWindow)
{
    embedded_ = moduleWindow;
    moduleWindow->setParent(area_);
    moduleWindow->move(0, 0);
    setWindowTitle(moduleWindow->windowTitle());
    const QSize wanted = moduleWindow->size();
    moduleWindow->show();
    resize(wanted.width(), wanted.height() + menuBar()->sizeHint().height());
    // Sent explicitly because resize() to the size the frame already has raises no resize event.
    ForwardSize();
}

bool THostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize)
        ForwardSize();
    return QMainWindow::eventFilter(watched, event);
}

void THostWindow::ForwardSize()
{
    // Null before Embed, and again once the window is deleted, since QPointer clears itself.
    if (!embedded_)
        return;
    Guard(this, [this] { module_.Resize(area_->width(), area_->height()); });
}
