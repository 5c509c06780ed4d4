// SPDX-License-Identifier: Apache-2.0
// Fixed-width text fields, numbers written digit by digit, dates by pattern, month names.
#include "library/UGnLibre.h"

#include "platform/SysUtils.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Digits printed beyond the requested decimals before rounding them away by hand. A long double
// that is not an exact half lies at least one unit of its precision away from it, far above
// this many places, so only exact halves reach the rounding as a 5 followed by zeros.
constexpr int ExtraDigits = 30;

// Whole and decimal digits of a non-negative finite value rounded to `decimals` places, halves
// away from zero.
void RoundedDigits(long double magnitude, int decimals, QString& whole, QString& fraction)
{
    std::vector<char> buffer(5000 + std::size_t(decimals) + ExtraDigits);
    const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::fixed, decimals + ExtraDigits);
    QByteArray text(buffer.data(), int(printed.ptr - buffer.data()));
    const qsizetype point = text.indexOf('.');
    QByteArray digits = text.left(point) + text.mid(point + 1, decimals);
    if (text.at(point + 1 + decimals) >= '5') {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == '9'; --i)
            digits[i] = '0';
        if (i < 0)
            digits.prepend('1');
        else
            digits[i] = char(digits.at(i) + 1);
    }
    whole = QString::fromLatin1(digits.left(digits.size() - decimals));
    fraction = QString::fromLatin1(digits.right(decimals));
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
}

}  // namespace

QString TDtmGnLibre::CorregirLongitud(int16_t pSmLongitud, const QString& pStCadena,
                                      QChar pChTruncamiento, QChar pChRelleno,
                                      QChar pChJustificacion)
{
    if (pStCadena.size() == pSmLongitud)
        return pStCadena;   // shares the text, no copy
    QString resultado;
    AgregarCorregido(resultado, pSmLongitud, pStCadena, pChTruncamiento, pChRelleno,
                     pChJustificacion);
    return resultado;
}

void TDtmGnLibre::AgregarCorregido(QString& pStDestino, int16_t pSmLongitud,
                                   QStringView pStCadena, QChar pChTruncamiento, QChar pChRelleno,
                                   QChar pChJustificacion)
{
    const qsizetype longitud = pSmLongitud;
    const qsizetype n = pStCadena.size();
    if (n == longitud) {
        pStDestino += pStCadena;
        return;
    }
    if (n < longitud) {
        const qsizetype inicio = pStDestino.size();
        if (pChJustificacion == QLatin1Char('D')) {
            pStDestino.resize(inicio + longitud - n, pChRelleno);
            pStDestino += pStCadena;
        } else if (pChJustificacion == QLatin1Char('I')) {
            pStDestino += pStCadena;
            pStDestino.resize(inicio + longitud, pChRelleno);
        }
        return;
    }
    // A width of 0 or less keeps nothing of a longer text.
    if (longitud <= 0)
        return;
    if (pChTruncamiento == QLatin1Char('D'))
        pStDestino += pStCadena.left(longitud);
    else if (pChTruncamiento == QLatin1Char('I'))
        pStDestino += pStCadena.right(longitud);
}

QString TDtmGnLibre::FormatearNumero(long double pExNumero, const QString& pStSeparador,
                                     int16_t pSmDecimales)
{
    if (!std::isfinite(pExNumero))
        return std::isnan(pExNumero) ? QStringLiteral("NAN")
                                     : pExNumero < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const int decimales = pSmDecimales < 0 ? 0 : pSmDecimales;
    QString enteros;
    QString decimalesTexto;
    RoundedDigits(std::fabs(pExNumero), decimales, enteros, decimalesTexto);
    decimalesTexto = CorregirLongitud(int16_t(decimales), decimalesTexto, QLatin1Char('D'),
                                      QLatin1Char('0'), QLatin1Char('D'));

    const bool esCero = enteros == QLatin1String("0")
                        && decimalesTexto.count(QLatin1Char('0')) == decimalesTexto.size();
    QString resultado;
    if (pExNumero < 0 && !esCero)
        resultado += QLatin1Char('-');
    resultado += enteros;
    resultado += pStSeparador;
    resultado += decimalesTexto;
    return resultado;
}

QString TDtmGnLibre::FormatearFecha(TDateTime pTDFecha, const QString& pStFormato,
                                    const TFormatSettings& pConfRegional)
{
    return FormatDateTime(LowerCase(pStFormato), pTDFecha, pConfRegional);
}

QString TDtmGnLibre::FStFormatearFlotante(long double PExValFlot,
                                          const TFormatSettings& pConfRegional)
{
    QString texto = FloatToStr(PExValFlot, pConfRegional);
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    if (coma >= 0)
        texto[coma] = QLatin1Char('.');
    return texto;
}

QString TDtmGnLibre::NombreMes(int16_t pSmMes, QChar pChTipo)
{
    static const char* const nombres[12] = {
        "ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO",
        "JULIO", "AGOSTO", "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE",
    };
    if (pSmMes < 1 || pSmMes > 12)
        return QString();
    const QString nombre = QString::fromLatin1(nombres[pSmMes - 1]);
    return pChTipo == QLatin1Char('C') ? nombre : nombre.left(3);
}
