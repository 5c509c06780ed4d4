// SPDX-License-Identifier: Apache-2.0
// Parameter markers found in command texts: SqlText's scanner and TParams::ParseSQL. Every
// marker is a name within the text; the positional text has one "?" per marker and no marker
// left, and it is shorter by the names only; the names are the markers without
// repeats (case-blind), which ParseSQL turns into parameters found by name; the conditional
// escapes never grow the text, and a block of any text is kept or dropped by its driver.
#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "suite/data/Params.h"
#include "suite/data/SqlText.h"

namespace {

// A block of any text (without an end escape of its own) is kept for its driver and dropped
// for the others, whatever its length.
void ComprobarEscapes(const QString& texto)
{
    QString cuerpo = texto;
    cuerpo.replace(QStringLiteral("{fi}"), QString(), Qt::CaseInsensitive);
    if (cuerpo.contains(QStringLiteral("{fi}"), Qt::CaseInsensitive))
        return;   // the removal joined the halves of another one
    const QString sql = QStringLiteral("SELECT 1 {IF ORA}") + cuerpo + QStringLiteral("{fi} FROM T");
    const QString conOra = SqlText::ApplyConditionalEscapes(sql, QStringLiteral("ORA"));
    const QString conMssql = SqlText::ApplyConditionalEscapes(sql, QStringLiteral("MSSQL"));
    // Blocks do not nest: a start escape inside is text of the block.
    FUZZ_CHECK(conOra == QStringLiteral("SELECT 1 ") + cuerpo + QStringLiteral(" FROM T"), sql);
    FUZZ_CHECK(conMssql == QStringLiteral("SELECT 1  FROM T"), sql);
}

void Comprobar(const QString& sql)
{
    ComprobarEscapes(sql);
    const QStringList marcas = SqlText::ParameterOccurrences(sql);
    for (const QString& m : marcas)
        FUZZ_CHECK(!m.isEmpty(), sql);
    // Searches are linear: a sample keeps long texts fast enough to fuzz.
    for (const QString& m : marcas.mid(0, 64))
        FUZZ_CHECK(sql.contains(QLatin1Char(':') + m), sql);

    QStringList orden;
    const QString posicional = SqlText::ToPositional(sql, orden);
    FUZZ_CHECK(orden == marcas, sql);
    FUZZ_CHECK(SqlText::ParameterOccurrences(posicional).isEmpty(), posicional);
    FUZZ_CHECK(posicional.size() == sql.size() - [&] {
        qsizetype quitado = 0;
        for (const QString& m : marcas)
            quitado += m.size();
        return quitado;
    }(), sql);

    const QStringList nombres = SqlText::ParameterNames(sql);
    TParams params;
    FUZZ_CHECK(!fuzz::Raises<Exception>([&] { params.ParseSQL(sql); }, sql), sql);
    FUZZ_CHECK(params.Count() == nombres.size(), sql);
    for (const QString& m : marcas.mid(0, 64))
        FUZZ_CHECK(params.FindParam(m) != nullptr && nombres.contains(m, Qt::CaseInsensitive), sql);

    for (const QString& driver : {QStringLiteral("MSSQL"), QStringLiteral("ORA"), QStringLiteral("PG")})
        FUZZ_CHECK(SqlText::ApplyConditionalEscapes(sql, driver).size() <= sql.size(), sql);
    SqlText::IsQuery(sql);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}
