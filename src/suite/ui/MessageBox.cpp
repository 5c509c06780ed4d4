#include "suite/ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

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
    bool Confirm(QWidget* parent, const QString& message) override
    {
        return QMessageBox::question(parent, Title(), message) == QMessageBox::Yes;
    }
};

std::shared_ptr<IMessageBox>& Current()
{
    static std::shared_ptr<IMessageBox> current = std::make_shared<TQtMessageBox>();
    return current;
}

} // namespace

IMessageBox& MessageBoxes()
{
    return *Current();
}

std::shared_ptr<IMessageBox> SetMessageBox(std::shared_ptr<IMessageBox> messageBox)
{
    std::shared_ptr<IMessageBox> previous = Current();
    Current() = messageBox ? std::move(messageBox) : std::make_shared<TQtMessageBox>();
    return previous;
}
