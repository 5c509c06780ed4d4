// SPDX-License-Identifier: Apache-2.0
// TFiltroFecha: what the selection form's date edits let in. A typed character passes the form's
// key filter (EdtFecInicKeyPress) whatever road it takes: a key press, also one that carries
// several characters ("7a" puts in "7"), and an input method's commit (dead keys, compose).
// Text that comes by any other road (paste, drop, the X11 selection) goes through the same
// filter as the edit's validator, which also keeps the regional date's own separators so that
// a date the form writes, or a pasted one, stays whole. Editing shortcuts (Ctrl or Meta with a
// key: select all, copy, paste, cut, undo) are not typed characters and pass untouched.
// Installs itself on the edit, which owns it (QObject child). User-interface thread only.
#pragma once

#include "platform/FormatSettings.h"

#include <QString>
#include <QValidator>

class QKeyEvent;
class QLineEdit;

class TFiltroFecha final : public QValidator {
    Q_OBJECT
public:
    using TAdmite = bool (*)(QChar);

    TFiltroFecha(QLineEdit* pEdit, TAdmite pAdmite,
                 const TFormatSettings& pSettings = FormatSettings());

    // Removes what neither the key filter nor the regional date format lets in; always
    // acceptable, so Enter still reaches the edit's returnPressed.
    State validate(QString& input, int& pos) const override;

    // The characters of pTexto that the key filter lets in, in order.
    QString Admitidos(const QString& pTexto) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FiltrarTecla(QKeyEvent& pEvento);

    QLineEdit* FEdit;
    TAdmite FAdmite;
    QString FDeLaFecha;   // what the regional date text holds besides digits
};
