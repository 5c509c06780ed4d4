// SPDX-License-Identifier: Apache-2.0
// XML data packets (ReadDataPacket, WriteDataPacket) and the door they come in by,
// TDtmGnLibre::CopiarErrores. The bytes are read as they stand (the encoding they declare) and
// as texts (UTF-8 and UTF-16). A rejection is EDatabaseError and nothing else; an accepted
// packet has one value per field in every row and unique field names, writes back to bytes
// that read to the same fields and rows, and refuses once a DTD is put in its prolog (so no
// entity can ever be expanded, nor a file named by one read). CopiarErrores appends every row
// of an accepted packet that has TEX_EROR, cut to 1024, and nothing when it raises. A packet
// built from the bytes (any texts as names' types and values, Nulls, any width) is always
// accepted and reads back, characters XML cannot carry read as U+FFFD.
#include "FuzzInput.h"
#include "library/UGnLibre.h"
#include "platform/DataPacket.h"
#include "platform/Exceptions.h"
#include "suite/data/MemoryDataSet.h"

#include <memory>

namespace {

const QString CampoPaquete = QStringLiteral("TEX_EROR");

bool MismoPaquete(const TDataPacket& a, const TDataPacket& b)
{
    if (a.Fields.size() != b.Fields.size() || a.Rows != b.Rows) return false;
    for (qsizetype i = 0; i < a.Fields.size(); ++i) {
        const TDataPacketField& x = a.Fields[i];
        const TDataPacketField& y = b.Fields[i];
        if (x.Name != y.Name || x.FieldType != y.FieldType || x.SubType != y.SubType ||
            x.Width != y.Width)
            return false;
    }
    return true;
}

QString Mostrar(QByteArrayView bytes) { return QString::fromLatin1(bytes.data(), bytes.size()); }

// What an accepted packet promises its readers: the names of its fields (unique without case,
// each found by FieldIndex at its place) and one value per field in every row.
void ComprobarForma(const TDataPacket& p, const QString& detalle)
{
    for (qsizetype i = 0; i < p.Fields.size(); ++i) {
        FUZZ_CHECK(!p.Fields[i].Name.isEmpty(), detalle);
        FUZZ_CHECK(p.FieldIndex(p.Fields[i].Name) == i, detalle);
    }
    for (const auto& fila : p.Rows) FUZZ_CHECK(fila.size() == p.Fields.size(), detalle);
}

TDataPacket Leer(QByteArrayView bytes, const QString& detalle)
{
    TDataPacket p;
    FUZZ_CHECK(!fuzz::Raises<EDatabaseError>([&] { p = ReadDataPacket(bytes); }, detalle), detalle);
    return p;
}

// What the writer makes of a packet reads back as that packet, as bytes and as the text
// CopiarErrores receives.
void ComprobarVuelta(const TDataPacket& p, const TDataPacket& esperado, const QString& detalle)
{
    const QByteArray escrito = WriteDataPacket(p);
    const QString mensaje = detalle + QStringLiteral(" => ") + QString::fromUtf8(escrito);
    FUZZ_CHECK(MismoPaquete(Leer(escrito, mensaje), esperado), mensaje);
    TDataPacket texto;
    FUZZ_CHECK(!fuzz::Raises<EDatabaseError>(
                   [&] { texto = ReadDataPacket(QString::fromUtf8(escrito)); }, mensaje),
               mensaje);
    FUZZ_CHECK(MismoPaquete(texto, esperado), mensaje);
}

// A DTD in the prolog of an accepted text (after its declaration, if any) makes it refused.
void ComprobarSinDtd(const QString& texto)
{
    qsizetype en = texto.startsWith(QChar(0xFEFF)) ? 1 : 0;
    if (QStringView(texto).mid(en).startsWith(QLatin1String("<?xml"))) {
        const qsizetype fin = texto.indexOf(QLatin1String("?>"), en);
        if (fin < 0) return;
        en = fin + 2;
    }
    const QString conDtd = QString(texto).insert(
        en, QStringLiteral("<!DOCTYPE DATAPACKET [<!ENTITY e \"x\"><!ENTITY f SYSTEM "
                           "\"file:///etc/passwd\">]>"));
    FUZZ_CHECK(fuzz::Raises<EDatabaseError>([&] { (void)ReadDataPacket(conDtd); }, conDtd), conDtd);
}

TDtmGnLibre& Modulo()
{
    static TDtmGnLibre* modulo = new TDtmGnLibre;  // kept to the end: the fuzzer never returns
    return *modulo;
}

// CopiarErrores takes the rows of an accepted packet with TEX_EROR, and nothing otherwise.
void ComprobarCopia(const TDataPacket* p, const QString& texto)
{
    TDtmGnLibre& modulo = Modulo();
    modulo.CdsRptErrores->CreateDataSet();
    const bool rechazado =
        fuzz::Raises<EDatabaseError>([&] { modulo.CopiarErrores(texto); }, texto);
    const int campo = p ? p->FieldIndex(CampoPaquete) : -1;
    FUZZ_CHECK(rechazado == (campo < 0), texto);
    TMemoryDataSet& lista = *modulo.CdsRptErrores;
    FUZZ_CHECK(lista.RecordCount() == (rechazado ? 0 : p->Rows.size()), texto);
    if (rechazado) return;
    int i = 0;
    for (lista.First(); !lista.Eof(); lista.Next(), ++i) {
        const auto& valor = p->Rows[i][campo];
        FUZZ_CHECK(lista.FieldByName(QStringLiteral("TXT_ERRO"))->AsString() ==
                       (valor ? valor->left(1024) : QString()),
                   texto);
    }
}

void ComprobarTexto(const QString& texto)
{
    std::unique_ptr<TDataPacket> p;
    if (!fuzz::Raises<EDatabaseError>(
            [&] { p = std::make_unique<TDataPacket>(ReadDataPacket(texto)); }, texto)) {
        ComprobarForma(*p, texto);
        ComprobarVuelta(*p, *p, texto);
        ComprobarSinDtd(texto);
    }
    ComprobarCopia(p.get(), texto);
}

void ComprobarBytes(QByteArrayView bytes)
{
    const QString detalle = Mostrar(bytes);
    TDataPacket p;
    if (fuzz::Raises<EDatabaseError>([&] { p = ReadDataPacket(bytes); }, detalle)) return;
    ComprobarForma(p, detalle);
    ComprobarVuelta(p, p, detalle);
}

// What XML 1.0 can carry: tab, line feed, carriage return, U+0020 to U+FFFD without lone
// surrogates, and pairs; anything else is expected back as U+FFFD.
QString Transportable(const QString& texto)
{
    QString limpio = texto;
    for (qsizetype i = 0; i < limpio.size(); ++i) {
        const char16_t c = limpio[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < limpio.size() &&
            QChar::isLowSurrogate(limpio[i + 1].unicode())) {
            ++i;
            continue;
        }
        const bool valido = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xFFFD);
        if (!valido || QChar::isSurrogate(c)) limpio[i] = QChar(QChar::ReplacementCharacter);
    }
    return limpio;
}

// A packet made of the text: its lines are the field types and then the values, row by row
// ("~" a Null); the first bytes choose how many fields and their width (negative too).
void ComprobarGenerado(const uint8_t* data, size_t size)
{
    if (size < 2) return;
    const int campos = 1 + data[0] % 4;
    const int ancho = int(int8_t(data[1]));
    fuzz::ForEachText(data + 2, size - 2, [&](const QString& texto) {
        const QStringList lineas = texto.split(QLatin1Char('\n'));
        TDataPacket p, esperado;
        for (int i = 0; i < campos; ++i) {
            const QString tipo = i < lineas.size() ? lineas[i] : QString();
            const QString nombre = i == 0 ? CampoPaquete : QStringLiteral("C%1").arg(i);
            p.Fields.push_back({nombre, tipo, i == 0 ? QStringLiteral("Text") : QString(), ancho});
            esperado.Fields.push_back(
                {nombre, Transportable(tipo), p.Fields.back().SubType, ancho});
        }
        for (qsizetype i = campos; i < lineas.size(); i += campos) {
            QVector<std::optional<QString>> fila(campos), limpia(campos);
            for (int j = 0; j < campos && i + j < lineas.size(); ++j) {
                if (lineas[i + j] == QLatin1String("~")) continue;
                fila[j] = lineas[i + j];
                limpia[j] = Transportable(lineas[i + j]);
            }
            p.Rows.push_back(fila);
            esperado.Rows.push_back(limpia);
        }
        ComprobarVuelta(p, esperado, texto);
        ComprobarCopia(&esperado, QString::fromUtf8(WriteDataPacket(p)));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ComprobarBytes(QByteArrayView(data, qsizetype(size)));
    fuzz::ForEachText(data, size, ComprobarTexto);
    ComprobarGenerado(data, size);
    return 0;
}
