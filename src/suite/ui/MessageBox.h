// SPDX-License-Identifier: Apache-2.0
// The message boxes of the suite, reached through one replaceable object so that tests answer
// them without a screen. The default shows modal Qt message boxes. SetMessageBox installs
// another (null restores the default) and returns the previous one. User-interface thread only;
// the functions never throw.
#pragma once

#include "suite/session/Export.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

class ZSUITE_EXPORT IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual void Error(QWidget* parent, const QString& message) = 0;
    // An error whose technical detail shows behind the box's details button.
    virtual void ErrorConDetalles(QWidget* parent, const QString& message, const QString& details)
    {
        (void)details;
        Error(parent, message);
    }
    virtual void Information(QWidget* parent, const QString& message) = 0;
    virtual void Warning(QWidget* parent, const QString& message) = 0;
    // true for "yes".
    virtual bool Confirm(QWidget* parent, const QString& message) = 0;
    // A message with buttons of its own; the index of the button pressed. `defecto` is the
    // default button, `escape` what Esc or closing the box picks (-1: the last). `detalle`,
    // when given, is a monospaced block under the message (a table of figures).
    enum class TTipo { Informacion, Pregunta, Aviso };
    virtual int Elegir(QWidget* parent, TTipo tipo, const QString& message, const QStringList& botones,
                       const QString& detalle = {}, int defecto = 0, int escape = -1)
    {
        (void)tipo;
        (void)botones;
        (void)escape;
        Information(parent, detalle.isEmpty() ? message : message + QLatin1Char('\n') + detalle);
        return defecto;
    }
};

ZSUITE_EXPORT IMessageBox& MessageBoxes();
ZSUITE_EXPORT std::shared_ptr<IMessageBox> SetMessageBox(std::shared_ptr<IMessageBox> messageBox);

// Keeps every message instead of showing it; Confirm answers ConfirmAnswer. For tests.
class ZSUITE_EXPORT TRecordingMessageBox : public IMessageBox {
public:
    void Error(QWidget*, const QString& message) override { Errors << message; }
    void ErrorConDetalles(QWidget*, const QString& message, const QString& details) override
    {
        Errors << message;
        Details << details;
    }
    void Information(QWidget*, const QString& message) override { Informations << message; }
    void Warning(QWidget*, const QString& message) override { Warnings << message; }
    bool Confirm(QWidget*, const QString& message) override
    {
        Confirmations << message;
        return ConfirmAnswer;
    }
    int Elegir(QWidget*, TTipo, const QString& message, const QStringList& botones,
               const QString& detalle, int defecto, int) override
    {
        Choices << message;
        ChoiceDetails << detalle;
        ChoiceButtons << botones;
        return ChoiceAnswers.isEmpty() ? defecto : ChoiceAnswers.takeFirst();
    }

    QStringList Errors;
    QStringList Details;   // the details of ErrorConDetalles, in order
    QStringList Informations;
    QStringList Warnings;
    QStringList Confirmations;
    bool ConfirmAnswer = true;
    QStringList Choices;
    QStringList ChoiceDetails;
    QList<QStringList> ChoiceButtons;
    QList<int> ChoiceAnswers;   // in order; the default button once they run out
};

// Installs a message box for one scope and puts the previous one back.
class ZSUITE_EXPORT TMessageBoxScope {
public:
    explicit TMessageBoxScope(std::shared_ptr<IMessageBox> messageBox)
        : previous_(SetMessageBox(std::move(messageBox))) {}
    ~TMessageBoxScope() { SetMessageBox(previous_); }
    TMessageBoxScope(const TMessageBoxScope&) = delete;
    TMessageBoxScope& operator=(const TMessageBoxScope&) = delete;

private:
    std::shared_ptr<IMessageBox> previous_;
};
