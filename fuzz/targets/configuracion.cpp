// SPDX-License-Identifier: Apache-2.0
// zelmor.ini through the configuration reader, against what TIniFile reads from the same bytes
// (as they stand, behind a UTF-8 byte-order mark, and as UTF-16 units behind their mark). A file
// the reader accepts holds no PASSWORD in any section, and every alias header that the ini reader
// sees (its lines, its names compared by case folding) is one alias, none merged or dropped, with
// a known DriverID in its canonical form; its warnings name lines of the file. A file it refuses
// raises EInOutError and nothing else.
#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "suite/data/Configuration.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

const QString& Archivo()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-fuzz-config-XXXXXX"));
    static const QString path = dir.path() + QStringLiteral("/zelmor.ini");
    return path;
}

void Escribir(const QByteArray& bytes)
{
    QFile file(Archivo());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::Fail("cannot write the configuration file", Archivo());
    file.write(bytes);
}

// The alias headers as the ini reader's lines give them: trimmed name after "Alias:", folded.
QStringList Encabezados(const QString& texto)
{
    TStringList lineas;
    lineas.SetText(texto);
    QStringList nombres;
    for (int i = 0; i < lineas.Count(); ++i) {
        const QString linea = lineas[i].trimmed();
        if (!linea.startsWith(QLatin1Char('[')))
            continue;
        const QString seccion = linea.mid(1, linea.indexOf(QLatin1Char(']')) - 1).trimmed();
        if (seccion.startsWith(QStringLiteral("Alias:"), Qt::CaseInsensitive))
            nombres << TIniFile::FoldName(seccion.mid(6));
    }
    return nombres;
}

void Comprobar(const QByteArray& bytes)
{
    Escribir(bytes);
    const QString texto = TIniFile::DecodeText(bytes);
    const QString detalle = texto;
    TConfiguration cfg;
    if (fuzz::Raises<EInOutError>([&] { cfg = TConfiguration::Load(Archivo()); }, detalle))
        return;
    const TIniFile ini = TIniFile::FromText(texto);
    TStringList secciones;
    ini.ReadSections(secciones);
    for (int i = 0; i < secciones.Count(); ++i)
        FUZZ_CHECK(!ini.ValueExists(secciones[i], QStringLiteral("PASSWORD")), detalle);

    const QStringList encabezados = Encabezados(texto);
    const QStringList alias = cfg.AliasNames();
    FUZZ_CHECK(encabezados.size() == alias.size(), detalle);
    FUZZ_CHECK(QSet<QString>(encabezados.begin(), encabezados.end()).size() == encabezados.size(), detalle);
    for (const QString& nombre : alias) {
        FUZZ_CHECK(encabezados.contains(TIniFile::FoldName(nombre)), detalle);
        const QString driver = cfg.Alias(nombre).DriverID;
        FUZZ_CHECK((QStringList{"SQLite", "PG", "MSSQL", "ORA"}.contains(driver)), detalle);
        FUZZ_CHECK(driver.compare(ini.ReadString(QStringLiteral("Alias:") + nombre, QStringLiteral("DriverID"), {})
                                      .trimmed(),
                                  Qt::CaseInsensitive) == 0
                       || ini.ReadString(QStringLiteral("Alias:") + nombre, QStringLiteral("DriverID"), {}).isEmpty(),
                   detalle);
    }
    // Read by hand: a regular expression finds nothing in a text holding a lone surrogate.
    TStringList lineas;
    lineas.SetText(texto);
    const QString marca = Archivo() + QStringLiteral(", línea ");
    for (const QString& aviso : cfg.Avisos()) {
        FUZZ_CHECK(aviso.startsWith(marca), aviso);
        const int numero = aviso.mid(marca.size()).section(QLatin1Char(':'), 0, 0).toInt();
        FUZZ_CHECK(numero >= 1 && numero <= lineas.Count(), aviso);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Comprobar(bytes);
    Comprobar(QByteArray("\xEF\xBB\xBF") + bytes);
    Comprobar(QByteArray("\xFF\xFE", 2) + bytes.left(qsizetype(size & ~size_t(1))));
    return 0;
}
