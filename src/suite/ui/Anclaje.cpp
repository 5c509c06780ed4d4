// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/Anclaje.h"

#include <QEvent>
#include <QWidget>

// Keeps anchored controls in place as their parent grows. Anclar records each control's design
// geometry, and each resize of the parent, seen through the event filter, makes Aplicar place them
// all again from those records.
TAnclaje::TAnclaje(QWidget* padre, QSize diseno) : QObject(padre), padre_(padre), diseno_(diseno)
{
    padre->setMinimumSize(diseno);
    padre->installEventFilter(this);
}

void TAnclaje::Anclar(QWidget* control, Qt::Edges bordes)
{
    anclas_.push_back({control, control->geometry(), bordes});
    Aplicar();
}

void TAnclaje::Aplicar()
{
    const int dx = std::max(0, padre_->width() - diseno_.width());
    const int dy = std::max(0, padre_->height() - diseno_.height());
    for (const TAncla& a : std::as_const(anclas_)) {
        if (!a.Control) continue;
        // Starting from the design each time keeps repeated resizes from adding up: a parent 100
        // pixels wider turns a width of 200 into 300 when anchored left and right.
        QRect r = a.Diseno;
        if (a.Bordes & Qt::RightEdge) {
            if (a.Bordes & Qt::LeftEdge)
                r.setWidth(r.width() + dx);
            else
                r.translate(dx, 0);
        }
        if (a.Bordes & Qt::BottomEdge) {
            if (a.Bordes & Qt::TopEdge)
                r.setHeight(r.height() + dy);
            else
                r.translate(0, dy);
        }
        a.Control->setGeometry(r);
    }
}

bool TAnclaje::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == padre_ && event->type() == QEvent::Resize) Aplicar();
    return QObject::eventFilter(watched, event);
}
