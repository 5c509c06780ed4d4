// SPDX-License-Identifier: Apache-2.0
// The interface's line from the bytes of a row (TConstructorLinea::LineaAscii) against the line
// the QString road builds (Linea and the code page's encoder): for row texts that are plain
// ASCII and names in their NombreEnBytes bytes both give the same bytes in every code page;
// LineaAscii declines exactly when the code or the amount is not plain ASCII, and then appends
// nothing. The input is the row's texts separated by 0x1F: eight written texts, four names (any
// UTF-8), the code, the amount; its first byte picks the line number and the date.
#include "FuzzInput.h"
#include "interface/ReglasInterfaz.h"

#include <array>

using namespace interfaz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray todo(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QList<QByteArray> partes = todo.split('\x1f');
    partes.resize(14);
    std::array<QByteArray, 14> p;
    for (int i = 0; i < 14; ++i)
        p[size_t(i)] = partes[i];
    for (int i = 0; i < 8; ++i)
        if (!EsAsciiLimpio(p[size_t(i)]))
            return 0;   // LineaAscii's callers give it only such texts

    TFilaAgrupada f;
    f.CCO_RELA = QString::fromLatin1(p[0]);
    f.COD_CUEN = QString::fromLatin1(p[1]);
    f.SUB_CUE1 = QString::fromLatin1(p[2]);
    f.COD_TREL = QString::fromLatin1(p[3]);
    f.OBS_ERVA = QString::fromLatin1(p[4]);
    f.NRO_DOCU = QString::fromLatin1(p[5]);
    f.CAM_RELA = QString::fromLatin1(p[6]);
    f.COD_CCOS = QString::fromLatin1(p[7]);
    f.FEC_PROC = EncodeDate(2026, 1, 1) + data[0];
    const auto texto = [](const QByteArray& b) {
        return fuzz::Utf8(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
    };
    const TNombresLinea n{texto(p[8]), texto(p[9]), texto(p[10]), texto(p[11])};
    const QString codigo = texto(p[12]);
    const QString valor = texto(p[13]);
    const std::int32_t numero = std::int32_t(data[0]) * 40503;

    const TFilaBytes bytes{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
    const TNombresVista vista{n.NOM_CONC, n.NOM_IPRO, n.NOM_CCOS, n.NOM_TNOM};
    const bool ascii = EsAsciiLimpio(codigo) && EsAsciiLimpio(valor);
    for (const auto pagina : {TTextFileWriter::CodePage::Windows1252,
                              TTextFileWriter::CodePage::Latin1, TTextFileWriter::CodePage::Utf8}) {
        std::array<QByteArray, 4> b;
        bool enBytes = true;
        for (int i = 0; i < 4; ++i)
            enBytes = NombreEnBytes(texto(p[size_t(8 + i)]), pagina, b[size_t(i)]) && enBytes;
        if (!enBytes)
            continue;   // the caller then takes the QString road
        const TNombresBytes nombres{b[0], b[1], b[2], b[3]};
        TConstructorLinea c(340, TFormatSettings::English());
        QByteArray esperado;
        TTextFileWriter::EncodeLine(esperado, c.Linea(f, codigo, numero, vista, valor), pagina);
        QByteArray obtenido = "x";
        const bool hecho = c.LineaAscii(bytes, f.FEC_PROC, codigo, numero, nombres, valor, obtenido);
        if (hecho != ascii)
            fuzz::Fail("LineaAscii took or declined the wrong line", codigo + QLatin1Char('|') + valor);
        if (!hecho && obtenido != "x")
            fuzz::Fail("LineaAscii declined but appended", QString::fromLatin1(obtenido));
        if (hecho && obtenido != "x" + esperado)
            fuzz::Fail("LineaAscii differs from Linea", QString::fromLatin1(obtenido) +
                                                           QStringLiteral(" <> ") +
                                                           QString::fromLatin1(esperado));
    }
    return 0;
}
