// SPDX-License-Identifier: Apache-2.0
// Datasets' filter expressions through TFilterExpression: a rejection is EDatabaseError and
// nothing else; an accepted filter has well-formed conditions, writes back to a text that parses
// to the same conditions, and matching never raises: a row holding each condition's own literal
// passes exactly when every operator admits equality, and a row of texts is decided quietly.
// Any text quoted as a literal is accepted and reads back as itself.
#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "suite/data/FilterExpression.h"

#include <QRegularExpression>

namespace {

const QStringList kOperadores = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                 QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};

QString Literal(const Variant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.isString())
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    if (v.isFloat())
        return QString::number(v.toDouble(), 'f', 17);
    return QString::number(v.toInt64());
}

QString Escribir(const TFilterExpression& f)
{
    QStringList partes;
    for (const auto& c : f.Conditions())
        partes << c.FieldName + QLatin1Char(' ') + c.Op + QLatin1Char(' ') + Literal(c.Literal);
    return partes.join(QStringLiteral(" AND "));
}

bool MismoLiteral(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.isString() || b.isString())
        return a.isString() == b.isString() && a.toString() == b.toString();
    return a.isFloat() == b.isFloat() && Variant::Compare(a, b) == vrEqual;
}

// Any text, quoted with its quotes doubled, is a literal that reads back as that text.
void ComprobarLiteral(const QString& texto)
{
    if (QString::fromUtf8(texto.toUtf8()) != texto)
        return;   // lone surrogates: not a text a row can hold
    const QString filtro = QStringLiteral("CAMPO = '") + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
    std::unique_ptr<TFilterExpression> f;
    FUZZ_CHECK(!fuzz::Raises<EDatabaseError>([&] { f = std::make_unique<TFilterExpression>(filtro); }, filtro), filtro);
    FUZZ_CHECK(f->Conditions().size() == 1 && f->Conditions()[0].Literal.isString(), filtro);
    FUZZ_CHECK(f->Conditions()[0].Literal.toString() == texto, filtro);
}

void Comprobar(const QString& texto)
{
    ComprobarLiteral(texto);
    std::unique_ptr<TFilterExpression> filtro;
    if (fuzz::Raises<EDatabaseError>([&] { filtro = std::make_unique<TFilterExpression>(texto); }, texto))
        return;
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    bool admiteIgual = true;
    for (const auto& c : filtro->Conditions()) {
        FUZZ_CHECK(nombre.match(c.FieldName).hasMatch() && texto.contains(c.FieldName), texto);
        FUZZ_CHECK(kOperadores.contains(c.Op), texto);
        FUZZ_CHECK(!c.Literal.isNull() || c.Op == QLatin1String("=") || c.Op == QLatin1String("<>"), texto);
        admiteIgual = admiteIgual && (c.Op == QLatin1String("=") || c.Op == QLatin1String("<=") || c.Op == QLatin1String(">="));
    }

    const QString escrito = Escribir(*filtro);
    std::unique_ptr<TFilterExpression> otro;
    FUZZ_CHECK(!fuzz::Raises<EDatabaseError>([&] { otro = std::make_unique<TFilterExpression>(escrito); }, escrito), escrito);
    FUZZ_CHECK(otro->Conditions().size() == filtro->Conditions().size(), escrito);
    for (size_t i = 0; i < filtro->Conditions().size(); ++i) {
        const auto& a = filtro->Conditions()[i];
        const auto& b = otro->Conditions()[i];
        FUZZ_CHECK(a.FieldName == b.FieldName && a.Op == b.Op && MismoLiteral(a.Literal, b.Literal), escrito);
    }

    bool pasa = false;
    const auto& condiciones = filtro->Conditions();
    FUZZ_CHECK(!fuzz::Raises<Exception>([&] { pasa = filtro->Matches([&](size_t i) { return condiciones[i].Literal; }); }, texto), texto);
    FUZZ_CHECK(pasa == admiteIgual, texto);
    FUZZ_CHECK(!fuzz::Raises<Exception>([&] { filtro->Matches([&](size_t) { return Variant(texto); }); }, texto), texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}
