// SPDX-License-Identifier: Apache-2.0
// zelmor.ini and the texts file through TIniFile and the configuration reader. The bytes are
// written as a file three ways: as they stand (UTF-8, or Windows-1252 when they do not decode),
// as UTF-16 units behind a byte-order mark, and as their UTF-8 reading behind a UTF-8 mark.
// Every reading keeps its promises: names trimmed and unique without case, every listed key
// found with the value its section lists; the marked UTF-8 and UTF-16 files read like the same
// text parsed in memory. The configuration reader raises only EInOutError (a clear password)
// and finds every alias it lists. A file made of any section, key and value reads them back.
#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "suite/data/Configuration.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

const QString& Carpeta()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-fuzz-ini-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

QString Escribir(const QByteArray& bytes)
{
    const QString path = Carpeta() + QStringLiteral("/zelmor.ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::Fail("cannot write the ini file", path);
    file.write(bytes);
    return path;
}

// Everything the file says, in one list, for comparing two readings.
QStringList Contenido(const TIniFile& ini)
{
    QStringList out;
    TStringList secciones, valores;
    ini.ReadSections(secciones);
    for (int i = 0; i < secciones.Count(); ++i) {
        ini.ReadSectionValues(secciones[i], valores);
        out << QLatin1Char('[') + secciones[i] + QLatin1Char(']');
        for (int j = 0; j < valores.Count(); ++j)
            out << valores[j];
    }
    return out;
}

void ComprobarLectura(const TIniFile& ini, const QString& detalle)
{
    TStringList secciones, claves, valores;
    ini.ReadSections(secciones);
    QSet<QString> vistas;
    for (int i = 0; i < secciones.Count(); ++i) {
        const QString& s = secciones[i];
        FUZZ_CHECK(fuzz::IsTrimmed(s), detalle);
        FUZZ_CHECK(!vistas.contains(s.toCaseFolded()), detalle);
        vistas.insert(s.toCaseFolded());
        ini.ReadSection(s, claves);
        ini.ReadSectionValues(s, valores);
        FUZZ_CHECK(ini.SectionExists(s) == (claves.Count() > 0), detalle);
        FUZZ_CHECK(valores.Count() == claves.Count(), detalle);
        QSet<QString> claveVista;
        for (int j = 0; j < claves.Count(); ++j) {
            const QString& k = claves[j];
            FUZZ_CHECK(!k.isEmpty() && fuzz::IsTrimmed(k) && !k.contains(QLatin1Char('=')), detalle);
            FUZZ_CHECK(!claveVista.contains(k.toCaseFolded()), detalle);
            claveVista.insert(k.toCaseFolded());
            FUZZ_CHECK(ini.ValueExists(s, k), detalle);
            const QString valor = ini.ReadString(s, k, QString());
            FUZZ_CHECK(valores[j] == k + QLatin1Char('=') + valor, detalle);
            FUZZ_CHECK(ini.ReadString(s.toUpper(), k.toLower(), QString()) == valor
                           || s.toUpper().toCaseFolded() != s.toCaseFolded()
                           || k.toLower().toCaseFolded() != k.toCaseFolded(),
                       detalle);
            const int entero = ini.ReadInteger(s, k, 7);
            FUZZ_CHECK(ini.ReadBool(s, k, false) == (entero != 0) || entero == 7, detalle);
        }
    }
    FUZZ_CHECK(ini.ReadString(QStringLiteral("\x02no"), QStringLiteral("x"), QStringLiteral("d")) == QLatin1String("d"), detalle);
}

void ComprobarConfiguracion(const QString& path, const QString& detalle)
{
    TConfiguration cfg;
    if (fuzz::Raises<EInOutError>([&] { cfg = TConfiguration::Load(path); }, detalle))
        return;
    for (const QString& alias : cfg.AliasNames()) {
        FUZZ_CHECK(cfg.HasAlias(alias), detalle);
        FUZZ_CHECK(!fuzz::Raises<EDatabaseError>([&] { cfg.Alias(alias); }, detalle), detalle);
    }
    FUZZ_CHECK(cfg.TextsFile().isEmpty() || QDir::isAbsolutePath(cfg.TextsFile()), detalle);
}

// A file read drops a second byte-order mark as well (a file saved twice with one); the text
// in memory keeps it.
QString SinMarca(const QString& text)
{
    return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
}

QString Limpio(QString text, const char* quitar)
{
    for (const char* c = quitar; *c; ++c)
        text.remove(QLatin1Char(*c));
    return Trim(text);
}

// Any section, key and value the file can hold read back: the value trimmed, one pair of
// quotes around the whole of it removed.
void ComprobarEntrada(const QString& texto)
{
    const QStringList partes = texto.split(QLatin1Char('\n'));
    if (partes.size() < 3)
        return;
    const QString seccion = Limpio(partes[0], "\r\n]"), clave = Limpio(partes[1], "\r\n=");
    const QString escrito = Limpio(partes[2], "\r\n");
    if (clave.isEmpty() || clave.startsWith(QLatin1Char(';')) || clave.startsWith(QLatin1Char('[')))
        return;
    QString esperado = escrito;
    if (esperado.size() >= 2 && (esperado.front() == QLatin1Char('"') || esperado.front() == QLatin1Char('\''))
        && esperado.back() == esperado.front())
        esperado = esperado.mid(1, esperado.size() - 2);
    const QString ini = QLatin1Char('[') + seccion + QStringLiteral("]\r\n") + clave + QStringLiteral(" = ")
        + escrito + QStringLiteral("\r\n");
    const QByteArray utf16(reinterpret_cast<const char*>(ini.utf16()), ini.size() * 2);
    for (const QByteArray& bytes : {QByteArray("\xEF\xBB\xBF") + ini.toUtf8(), QByteArray("\xFF\xFE", 2) + utf16}) {
        const TIniFile leido(Escribir(bytes));
        FUZZ_CHECK(leido.ReadString(seccion, clave, QStringLiteral("\x01")) == esperado, ini);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ComprobarEntrada(fuzz::Utf8(data, size));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString detalle = fuzz::Utf8(data, size);

    const QString path = Escribir(bytes);
    ComprobarLectura(TIniFile(path), detalle);
    ComprobarConfiguracion(path, detalle);

    // The bytes as UTF-16 units: the decoded file reads like the units parsed in memory, except
    // where a lone surrogate cannot be decoded as it stands.
    const QString unidades = fuzz::Utf16(data, size);
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + bytes.left(qsizetype(size & ~size_t(1)));
    const TIniFile ini16(Escribir(utf16));
    ComprobarLectura(ini16, detalle);
    if (QString::fromUtf8(unidades.toUtf8()) == unidades)
        FUZZ_CHECK(Contenido(ini16) == Contenido(TIniFile::FromText(SinMarca(unidades))), unidades);

    const QString texto = fuzz::Utf8(data, size);
    const TIniFile ini8(Escribir(QByteArray("\xEF\xBB\xBF") + texto.toUtf8()));
    FUZZ_CHECK(Contenido(ini8) == Contenido(TIniFile::FromText(SinMarca(texto))), texto);
    return 0;
}
