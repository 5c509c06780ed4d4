// SPDX-License-Identifier: Apache-2.0
// TZrFecha: the calendar button. A flat tool button with a calendar picture that, when clicked,
// pops up a calendar. It holds the picked date as text in the regional short date format
// (Fecha), "Unknown" until a date is picked. OnMouseDown is raised when a mouse button goes down
// on it (a form may set Fecha then, so that the calendar opens on that date); OnClick is raised
// after the user has picked a date, with Fecha holding it. Handlers run inside the event guard.
// Owned through QWidget parenting; user-interface thread only.
#pragma once

#include "suite/session/Export.h"
#include "suite/ui/Events.h"

#include <QDate>
#include <QString>
#include <QToolButton>

class QCalendarWidget;
class QFrame;

class ZSUITE_EXPORT TZrFecha : public QToolButton {
    Q_OBJECT
public:
    explicit TZrFecha(QWidget* parent = nullptr);

    static const QString SinFecha;   // "Unknown"

    const QString& Fecha() const { return fecha_; }
    void SetFecha(const QString& text) { fecha_ = text; }

    TMouseEvent OnMouseDown;
    TNotifyEvent OnClick;

    // Shows the calendar on the date of Fecha (today when it holds no valid date).
    void MostrarCalendario();
    bool CalendarioVisible() const;
    // What the calendar does when the user picks `date`: closes it, stores the date, raises OnClick.
    void SeleccionarFecha(const QDate& date);
    // The popup's calendar (created on first use), for tests that drive it.
    QCalendarWidget* Calendario();

    // The calendar picture, drawn once: normal and pressed states.
    static QIcon Imagen();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CrearCalendario();

    QString fecha_;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};
