// SPDX-License-Identifier: Apache-2.0
#include "interface/FiltroFecha.h"

#include "platform/DateTime.h"
#include "platform/SysUtils.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A shortcut, not a typed character. Ctrl+Alt is AltGr on some keyboards, which types.
bool EsAtajo(const QKeyEvent& pEvento)
{
    const Qt::KeyboardModifiers m = pEvento.modifiers();
    const bool control = m & (Qt::ControlModifier | Qt::MetaModifier);
    // Ctrl+C is a shortcut; Ctrl+Alt+Q is not, so its character still goes through the filter, and
    // neither is Alt alone.
    return control && !(m & Qt::AltModifier);
}

// The non-digit characters of the regional date texts, over a year's months (a pattern may
// name the month).
QString CaracteresDeLaFecha(const TFormatSettings& pSettings)
{
    QString caracteres;
    // Day 28 exists in every month, so EncodeDate gets a valid date each time; a pattern such as
    // dd/mm/yyyy yields just "/".
    for (int mes = 1; mes <= 12; ++mes)
        for (const QChar c : DateToStr(EncodeDate(2000, mes, 28), pSettings))
            if (!c.isDigit() && !caracteres.contains(c))
                caracteres += c;
    return caracteres;
}

}  // namespace

TFiltroFecha::TFiltroFecha(QLineEdit* pEdit, TAdmite pAdmite, const TFormatSettings& pSettings)
    : QValidator(pEdit), FEdit(pEdit), FAdmite(pAdmite), FDeLaFecha(CaracteresDeLaFecha(pSettings))
{
    // The date characters were gathered once in the initializer list, so settings changed later do
    // not reach this filter.
    pEdit->setValidator(this);
    pEdit->installEventFilter(this);
}

QString TFiltroFecha::Admitidos(const QString& pTexto) const
{
    QString admitidos;
    for (const QChar c : pTexto)
        if (FAdmite(c))
            admitidos += c;
    return admitidos;
}

QValidator::State TFiltroFecha::validate(QString& input, int& pos) const
{
    QString limpio;
    int cursor = 0;
    // The cursor moves back by the number of characters dropped before it: if only "x" is refused,
    // "1x2/3" with pos 3 becomes "12/3" with pos 2.
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (!FAdmite(c) && !FDeLaFecha.contains(c))
            continue;
        limpio += c;
        if (i < pos)
            ++cursor;
    }
    // Characters are only ever dropped, so equal sizes mean equal text, and the edit's text and
    // cursor are left alone.
    if (limpio.size() != input.size()) {
        input = limpio;
        pos = cursor;
    }
    return Acceptable;
}

bool TFiltroFecha::FiltrarTecla(QKeyEvent& pEvento)
{
    const QString texto = pEvento.text();
    // Keys without a character (arrows, Delete, Home) and shortcuts are the edit's own.
    if (texto.isEmpty() || texto == QChar(0x7f) || EsAtajo(pEvento))
        return false;
    const QString admitidos = Admitidos(texto);
    // Fully admitted text is left to the edit's own key handling; only a mixed or refused key is
    // dealt with here.
    if (admitidos == texto)
        return false;
    // With nothing admitted, insert is skipped because it would delete the selected text even for
    // an empty string.
    if (!admitidos.isEmpty())
        FEdit->insert(admitidos);
    // Consumes the key, otherwise the edit would also insert the unfiltered text.
    return true;
}

bool TFiltroFecha::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FEdit)
        return false;
    if (event->type() == QEvent::KeyPress)
        return FiltrarTecla(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::InputMethod) {
        auto* metodo = static_cast<QInputMethodEvent*>(event);
        // The event is trimmed in place and still delivered, so the edit finishes the composition
        // and replaces the same range.
        const QString admitidos = Admitidos(metodo->commitString());
        if (admitidos != metodo->commitString())
            metodo->setCommitString(admitidos, metodo->replacementStart(),
                                    metodo->replacementLength());
    }
    return false;
}
