// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace {

// Asks the user for a file to save to, through one replaceable dialog object kept for the whole
// process. TSaveDialog::Execute works out the starting path, converts the filter and calls
// whatever object Current holds. By default that is the class below, which runs the modal dialog
// configured by NewQtSaveDialog. An empty optional travels back as a cancel; otherwise Execute
// completes the name and stores it in FileName.
class TQtFileDialog : public IFileDialog {
public:
    std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                           const QString& initialPath,
                                           const QString& filter) override
    {
        const std::unique_ptr<QFileDialog> dialog = NewQtSaveDialog(parent, title, initialPath, filter);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        const QString path = dialog->selectedFiles().constFirst();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

// The holder is created on the first call and returned by reference, so SetFileDialog can replace
// its content in place.
std::shared_ptr<IFileDialog>& Current()
{
    static std::shared_ptr<IFileDialog> current = std::make_shared<TQtFileDialog>();
    return current;
}

QWidget* OwnerWindow(QObject* object)
{
    // The search starts at the object itself and climbs until it meets a widget, because the owner
    // of a TSaveDialog may be a plain QObject. The cast relies on isWidgetType; with no widget in
    // the chain the dialog gets no parent.
    for (; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget*>(object)->window();
    return nullptr;
}

} // namespace

std::unique_ptr<QFileDialog> NewQtSaveDialog(QWidget* parent, const QString& title,
                                             const QString& initialPath, const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, initialPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The platform's save dialog replaces an existing file without asking.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

std::shared_ptr<IFileDialog> SetFileDialog(std::shared_ptr<IFileDialog> dialog)
{
    std::shared_ptr<IFileDialog> previous = Current();
    Current() = dialog ? std::move(dialog) : std::make_shared<TQtFileDialog>();
    return previous;
}

IFileDialog& FileDialogs()
{
    // The reference does not share ownership: it lasts only while Current or some other shared
    // pointer still holds the object.
    return *Current();
}

TSaveDialog::TSaveDialog(QObject* owner) : QObject(owner) {}

QString TSaveDialog::QtFilter(const QString& filter)
{
    // Pairs of description and pattern; the description already names the pattern.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (description.isEmpty() && pattern.isEmpty())
            continue;
        QString patterns = pattern;
        // Qt separates the patterns of one entry with spaces, so "*.htm;*.html" becomes "*.htm
        // *.html".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (description.contains(QLatin1Char('(')) || patterns.isEmpty()
                        ? description
                        : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

bool TSaveDialog::Execute()
{
    QString initial = FileName;
    // An absolute FileName wins over InitialDir. An empty one counts as relative, so the dialog
    // then starts from the folder itself.
    if (!InitialDir.isEmpty() && QFileInfo(initial).isRelative())
        initial = QDir(InitialDir).filePath(initial);
    const std::optional<QString> chosen =
        FileDialogs().GetSaveFileName(OwnerWindow(parent()), Title, initial, QtFilter(Filter));
    if (!chosen)
        return false;
    QString name = *chosen;
    QString extension = DefaultExt;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    // With DefaultExt ".txt", "informe" becomes "informe.txt", while "informe.v2" stays because
    // "v2" already counts as a suffix.
    if (!extension.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + extension;
    FileName = name;
    return true;
}
