// SPDX-License-Identifier: Apache-2.0
// TSaveDialog: the save-file dialog component of a form (`Exportar`, `SaveDialog`). Execute asks
// the user for a file name through the process's file-dialog object, which tests replace to
// answer without a screen (SetFileDialog; null restores the Qt dialog). The filter is given in the
// platform's form "Description|pattern|Description|pattern". A chosen name without a suffix gets
// DefaultExt; an existing file is chosen without a question. Owned through QObject parenting;
// user-interface thread only.
#pragma once

#include "suite/session/Export.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

class ZSUITE_EXPORT IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen path, or nothing when the user cancels. `filter` is in Qt's form.
    virtual std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                                   const QString& initialPath,
                                                   const QString& filter) = 0;
};

ZSUITE_EXPORT std::shared_ptr<IFileDialog> SetFileDialog(std::shared_ptr<IFileDialog> dialog);
ZSUITE_EXPORT IFileDialog& FileDialogs();

// The Qt dialog that the default file-dialog object shows: save mode, any file name, and an
// existing file chosen without a question (the platform's dialog replaces it silently).
ZSUITE_EXPORT std::unique_ptr<QFileDialog> NewQtSaveDialog(QWidget* parent, const QString& title,
                                                           const QString& initialPath,
                                                           const QString& filter);

// Answers every question with Answer (nothing: cancel) and keeps what it was asked. For tests.
class ZSUITE_EXPORT TScriptedFileDialog : public IFileDialog {
public:
    std::optional<QString> GetSaveFileName(QWidget*, const QString& title,
                                           const QString& initialPath,
                                           const QString& filter) override
    {
        ++Calls;
        LastTitle = title;
        LastInitialPath = initialPath;
        LastFilter = filter;
        return Answer;
    }

    std::optional<QString> Answer;
    int Calls = 0;
    QString LastTitle;
    QString LastInitialPath;
    QString LastFilter;
};

class ZSUITE_EXPORT TSaveDialog : public QObject {
    Q_OBJECT
public:
    explicit TSaveDialog(QObject* owner = nullptr);

    QString DefaultExt;    // without or with the leading dot: "txt", ".txt"
    QString Filter;        // "Archivos de Texto (*.txt)|*.txt"
    QString FileName;      // initial name; the chosen name after Execute
    QString InitialDir;
    QString Title;

    // True and FileName set when the user chose a file; false when cancelled.
    bool Execute();

    // The platform's filter in Qt's form: "Archivos de Texto (*.txt)".
    static QString QtFilter(const QString& filter);
};
