// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Read for each box, so a name set later in the start-up still counts.
QString Title()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Zelmor") : name;
}

class TQtMessageBox : public IMessageBox {
public:
    void Error(QWidget* parent, const QString& message) override
    {
        QMessageBox::critical(parent, Title(), message);
    }
    // Built by hand because the static QMessageBox::critical takes no detailed text.
    void ErrorConDetalles(QWidget* parent, const QString& message, const QString& details) override
    {
        QMessageBox box(QMessageBox::Critical, Title(), message, QMessageBox::Ok, parent);
        box.setDetailedText(details);
        box.exec();
    }
    void Information(QWidget* parent, const QString& message) override
    {
        QMessageBox::information(parent, Title(), message);
    }
    void Warning(QWidget* parent, const QString& message) override
    {
        QMessageBox::warning(parent, Title(), message);
    }
    // Esc or closing the box counts as "no", since only Yes gives true.
    bool Confirm(QWidget* parent, const QString& message) override
    {
        return QMessageBox::question(parent, Title(), message) == QMessageBox::Yes;
    }
    // Builds the box with the caller's buttons alone and maps the one clicked back to its position
    // in `botones`. With an empty list the result is -1.
    int Elegir(QWidget* parent, TTipo tipo, const QString& message, const QStringList& botones,
               const QString& detalle, int defecto, int escape) override
    {
        const QMessageBox::Icon icono = tipo == TTipo::Pregunta ? QMessageBox::Question
                                        : tipo == TTipo::Aviso  ? QMessageBox::Warning
                                                                : QMessageBox::Information;
        QMessageBox box(icono, Title(), message, QMessageBox::NoButton, parent);
        if (!detalle.isEmpty()) {
            // The figures line up in columns: a monospaced block under the message.
            box.setTextFormat(Qt::RichText);
            // Escaped before the tags are added, so the texts cannot act as markup: "a<b", a line
            // break and "c" become "a&lt;b<br>c". The detail needs no <br>, as <pre> keeps its
            // line breaks.
            box.setText(message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                        + QStringLiteral("<pre>") + detalle.toHtmlEscaped()
                        + QStringLiteral("</pre>"));
        }
        QList<QPushButton*> creados;
        for (const QString& texto : botones)
            creados << box.addButton(texto, QMessageBox::ActionRole);
        const int ultimo = int(creados.size()) - 1;
        // With three buttons, -1 and 5 both become 2.
        if (escape < 0 || escape > ultimo)
            escape = ultimo;
        if (!creados.isEmpty()) {
            // A `defecto` out of range falls back to the first button.
            box.setDefaultButton(creados.value(defecto, creados.first()));
            // Set explicitly because Qt finds no escape button by itself among several with
            // ActionRole, and Esc would then do nothing.
            box.setEscapeButton(creados[escape]);
        }
        box.exec();
        const int i = int(creados.indexOf(static_cast<QPushButton*>(box.clickedButton())));
        // When the clicked button is not in the list, the answer is the escape choice.
        return i < 0 ? escape : i;
    }
};

// Created on first use, so it is ready even for a call made during static initialisation.
std::shared_ptr<IMessageBox>& Current()
{
    static std::shared_ptr<IMessageBox> current = std::make_shared<TQtMessageBox>();
    return current;
}

} // namespace

// Use the reference at once rather than storing it: SetMessageBox may release the object behind
// it.
IMessageBox& MessageBoxes()
{
    return *Current();
}

std::shared_ptr<IMessageBox> SetMessageBox(std::shared_ptr<IMessageBox> messageBox)
{
    // A copy, so the old object outlives its replacement and the caller can put it back, as
    // TMessageBoxScope does.
    std::shared_ptr<IMessageBox> previous = Current();
    Current() = messageBox ? std::move(messageBox) : std::make_shared<TQtMessageBox>();
    return previous;
}
