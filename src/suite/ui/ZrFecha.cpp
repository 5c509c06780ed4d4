// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/ZrFecha.h"

#include "platform/SysUtils.h"
#include "suite/ui/EventGuard.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

// Draws a calendar button and runs the popup in which the user picks a date. A click leads to
// MostrarCalendario, which creates the popup if needed and selects the date read from fecha_. Both
// calendar signals lead to SeleccionarFecha, which writes the choice back to fecha_ and raises
// OnClick.
const QString TZrFecha::SinFecha = QStringLiteral("Unknown");

namespace {

QPixmap DibujarCalendario(bool pressed)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    // The outline is painted one pixel beyond the rectangle's width and height, so it reaches 14
    // on both axes, and 15 when pressed, which is the last pixel of the 16 by 16 picture.
    const QRect page = QRect(1, 2, 13, 12).translated(shift);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.fillRect(QRect(page.left() + 1, page.top() + 1, page.width() - 1, 3), QColor(178, 34, 34));
    p.setPen(QColor(96, 96, 96));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawPoint(page.left() + 2 + col * 3, page.top() + 6 + row * 2);
    p.setPen(QColor(32, 32, 32));
    p.drawLine(page.left() + 3, page.top() - 1, page.left() + 3, page.top() + 1);
    p.drawLine(page.right() - 3, page.top() - 1, page.right() - 3, page.top() + 1);
    return pixmap;
}

} // namespace

QIcon TZrFecha::Imagen()
{
    // Drawn on the first call, since a QPixmap needs the application object to exist.
    static const QIcon icon = [] {
        QIcon result;
        result.addPixmap(DibujarCalendario(false), QIcon::Normal, QIcon::Off);
        result.addPixmap(DibujarCalendario(true), QIcon::Active, QIcon::On);
        result.addPixmap(DibujarCalendario(true), QIcon::Selected, QIcon::On);
        return result;
    }();
    return icon;
}

TZrFecha::TZrFecha(QWidget* parent) : QToolButton(parent), fecha_(SinFecha)
{
    setAutoRaise(true);                 // flat
    setIcon(Imagen());
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Calendario"));
    connect(this, &QToolButton::clicked, this, [this] { MostrarCalendario(); });
}

void TZrFecha::CrearCalendario()
{
    // popup_ and calendar_ are set together, so testing one covers both. Later calls reuse them,
    // which also keeps the signals from being connected twice.
    if (popup_)
        return;
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("PopupCalendario"));
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("Calendario"));
    calendar_->setGridVisible(true);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, &TZrFecha::SeleccionarFecha);
    connect(calendar_, &QCalendarWidget::activated, this, &TZrFecha::SeleccionarFecha);
}

QCalendarWidget* TZrFecha::Calendario()
{
    CrearCalendario();
    return calendar_;
}

void TZrFecha::MostrarCalendario()
{
    CrearCalendario();
    TDateTime value = 0;
    // Text that does not parse, such as the initial "Unknown", opens the calendar on today without
    // changing fecha_.
    const QDate date = TryStrToDate(fecha_, value) ? DateTimeToQDate(value) : QDate::currentDate();
    calendar_->setSelectedDate(date);
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

bool TZrFecha::CalendarioVisible() const
{
    return popup_ && popup_->isVisible();
}

void TZrFecha::SeleccionarFecha(const QDate& date)
{
    // Tested because this can be called before a popup was ever created. The popup is hidden
    // before OnClick runs, so it is not left open over whatever the handler shows.
    if (popup_)
        popup_->hide();
    // An invalid date closes the popup but keeps the old text and raises nothing.
    if (!date.isValid())
        return;
    Guard(window(), [&] {
        fecha_ = DateToStr(QDateToDateTime(date));
        if (OnClick)
            OnClick(this);
    });
}

void TZrFecha::mousePressEvent(QMouseEvent* event)
{
    // The handler runs before the base class sees the press. The click comes later, so a date set
    // here is the one MostrarCalendario reads.
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        Guard(window(), [&] { OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y()); });
    }
    QToolButton::mousePressEvent(event);
}
