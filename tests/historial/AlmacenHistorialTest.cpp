// SPDX-License-Identifier: Apache-2.0
// The history's stores (the per-user file, the suite's table on the schema of db/, a failing
// one), the overlap of ranges, the record's JSON form and the configuration keys.
#include "AlmacenFalso.h"
#include "BaseFixture.h"

#include "historial/HistorialInterfaz.h"
#include "historial/HuellaGrupos.h"
#include "platform/SysUtils.h"
#include "suite/data/DirectDatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests the export history from a single record up to the warnings shown for overlapping runs.
// Ejemplo supplies a complete record of January 2026 that the tests alter where needed; its
// digests are fixed, so two examples share the same file digest unless one is changed. The SQL
// store tests run one body over several connections obtained from Abrir, while the THistorial
// tests use TAlmacenFalso, which can be told to fail. The last tests read the history's settings
// from a small ini file.
TRegistroCorrida Ejemplo(std::int16_t empresa, int diaDesde, int diaHasta,
                         TResultadoCorrida resultado = TResultadoCorrida::Terminada)
{
    TRegistroCorrida r = NuevoRegistro(empresa, EncodeDate(2026, 1, diaDesde),
                                       EncodeDate(2026, 1, diaHasta), QStringLiteral("windows-1252"),
                                       QStringLiteral("/tmp/enero.txt"), QStringLiteral("ana"));
    r.Resultado = resultado;
    r.Fin = r.Inicio;
    r.Lineas = 3;
    r.SeparadorDecimal = QStringLiteral(",");
    r.ShaArchivo = QByteArray(64, 'a');
    r.Huella = QByteArray(64, 'b');
    r.Codigos = {{QStringLiteral("JN"), 2, 150.5, 20, QByteArray(64, 'c'), QByteArray(16, '\x01')},
                 {QStringLiteral("JF"), 1, 0, 9.75, QByteArray(64, 'd'), QByteArray(8, '\xff')}};
    r.Motivos = {QStringLiteral("Registro omitido: tipo de documento 'X' desconocido")};
    r.Omitidas = 1;
    return r;
}

// Compares through the JSON form, so one check covers each field ComoJson writes and a failure
// prints both records. A field missing from the JSON would go unnoticed here.
void EsperarIguales(const TRegistroCorrida& a, const TRegistroCorrida& b)
{
    EXPECT_EQ(QJsonDocument(ComoJson(a)).toJson(), QJsonDocument(ComoJson(b)).toJson());
}

TEST(RegistroCorrida, JsonKeepsEveryField)
{
    const TRegistroCorrida r = Ejemplo(340, 1, 31);
    EsperarIguales(DeJson(ComoJson(r)), r);
    // Checked directly on the record, since a value lost on the way to JSON would be missing from
    // both sides of the comparison above. Bytes of 0xff are not valid UTF-8, so they survive only
    // if encoded.
    EXPECT_EQ(DeJson(ComoJson(r)).Codigos[1].Grupos, QByteArray(8, '\xff'));
}

TEST(RegistroCorrida, JsonThatIsNotARecordIsRefused)
{
    // The wrong values are a date in words, a company above the 32767 that fits in 16 bits, group
    // digests that cannot be decoded and an unknown result.
    for (const char* malo : {R"({"empresa":340,"desde":"enero","hasta":"2026-01-31","codigos":[],"resultado":"terminada"})",
                             R"({"empresa":99999,"desde":"2026-01-01","hasta":"2026-01-31","codigos":[],"resultado":"terminada"})",
                             R"({"empresa":340,"desde":"2026-01-01","hasta":"2026-01-31","codigos":[{"grupos":"***"}],"resultado":"terminada"})",
                             R"({"empresa":340,"desde":"2026-01-01","hasta":"2026-01-31","codigos":[],"resultado":"quizas"})"})
        EXPECT_THROW(DeJson(QJsonDocument::fromJson(malo).object()), EConvertError) << malo;
}

// The per-user file and the suite's table are one store on two connections.
class AlmacenSqlTest : public testing::TestWithParam<const char*> {
protected:
    // Opens the store named by the test parameter. A null pointer means there is no PostgreSQL
    // server, and each caller has to check for it and skip.
    std::unique_ptr<TAlmacenSql> Abrir()
    {
        const std::string cual = GetParam();
        // The folders datos/zelmor do not exist in the new temporary folder, so opening the store
        // has to create them.
        if (cual == "Usuario")
            return TAlmacenSql::DeUsuario(dir.filePath(QStringLiteral("datos/zelmor/historial.sqlite")));
        const QStringList parametros =
            cual == "BaseDeLaSuitePostgres"
                ? CrearBasePostgres()
                : QStringList{QStringLiteral("DriverID=SQLite"),
                              QStringLiteral("DATABASE=") + CrearBaseSqlite(dir)};
        if (parametros.isEmpty())
            return nullptr;
        // The connection gets its parameters before the store is built on it.
        base.SetParams(parametros);
        return std::make_unique<TAlmacenSql>(base, QStringLiteral("la base"));
    }
    // Members are destroyed in reverse order, so base goes before the folder that holds its SQLite
    // file is deleted. The store is a local of the test body and goes before both.
    QTemporaryDir dir;
    TDirectDatabase base;
};

TEST_P(AlmacenSqlTest, KeepsListsAndFindsRunsByTheirFile)
{
    const auto almacen = Abrir();
    if (!almacen)
        GTEST_SKIP() << "No PostgreSQL server for this run";
    TRegistroCorrida enero = Ejemplo(340, 1, 31);
    TRegistroCorrida otra = Ejemplo(341, 1, 15, TResultadoCorrida::Error);
    // One minute later than the other run, so that newest first has a single right answer.
    otra.Fin = enero.Fin.addSecs(60);
    // Both examples carry the same file digest; clearing this one leaves a single run for PorSha
    // to find.
    otra.ShaArchivo.clear();
    otra.Mensaje = QStringLiteral("Error de conversión");
    almacen->Guardar(enero);
    almacen->Guardar(otra);

    // Lists leave the group digests out; the run found by its file has them.
    TRegistroCorrida sinGrupos = enero;
    for (TCodigoCorrida& c : sinGrupos.Codigos) c.Grupos.clear();
    const auto de340 = almacen->Corridas(std::int16_t(340));
    ASSERT_EQ(de340.size(), 1u);
    EsperarIguales(de340[0], sinGrupos);
    EsperarIguales(*almacen->PorSha(enero.ShaArchivo), enero);
    const auto todas = almacen->Corridas(std::nullopt);
    ASSERT_EQ(todas.size(), 2u);
    EXPECT_EQ(todas[0].Id, otra.Id);   // newest first
    EXPECT_EQ(todas[0].Mensaje, otra.Mensaje);
    EXPECT_FALSE(almacen->PorSha(QByteArray(64, 'f')).has_value());
}

// A year's group digests come from the temporary file, go to the store a stretch at a time
// on SQLite (whole elsewhere) and come back whole.
TEST_P(AlmacenSqlTest, GroupsPastTheMemoryAreKeptWhole)
{
    const auto almacen = Abrir();
    if (!almacen)
        GTEST_SKIP() << "No PostgreSQL server for this run";
    THuellaGrupos huella;
    // Codes alternate in stretches, 3000 lines of JN and then 2000 of JF, forty times over: 120000
    // and 80000 lines. Each digest is 32 bytes, 8 digits of the line number and 24 of filler, so a
    // lost or misplaced one shows.
    for (int i = 0; i < 200000; ++i)
        huella.Linea(i % 5000 < 3000 ? QStringLiteral("JN") : QStringLiteral("JF"),
                     QByteArray::number(i).rightJustified(8, '0') + QByteArray(24, char(i % 251)));
    TRegistroCorrida r = Ejemplo(340, 1, 31);
    huella.Calcular(r);
    // Makes sure that part of the digests really lies outside memory; if all fitted, the test
    // would pass without trying the temporary file.
    ASSERT_LT(r.Codigos[0].Grupos.EnMemoria(), r.Codigos[0].Grupos.size());
    almacen->Guardar(r);
    const auto leido = almacen->PorSha(r.ShaArchivo);
    ASSERT_TRUE(leido.has_value());
    ASSERT_EQ(leido->Codigos.size(), r.Codigos.size());
    for (size_t i = 0; i < r.Codigos.size(); ++i)
        EXPECT_EQ(leido->Codigos[i].Grupos, r.Codigos[i].Grupos) << i;
}

// The names serve as test suffixes and also select the branch in Abrir, where anything but Usuario
// and BaseDeLaSuitePostgres opens the suite's SQLite database.
INSTANTIATE_TEST_SUITE_P(Almacenes, AlmacenSqlTest, testing::Values("Usuario", "BaseDeLaSuite",
                                                                  "BaseDeLaSuitePostgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(AlmacenUsuario, FileIsPrivateToItsUser)
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("zelmor/historial.sqlite"));
    // The store is a temporary, destroyed at the end of this statement, so the later opening has
    // to find the run on disk.
    TAlmacenSql::DeUsuario(archivo)->Guardar(Ejemplo(340, 1, 31));
    // Masks out everything except the read bits of group and others, which must both be off.
    EXPECT_EQ(QFile::permissions(archivo) & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Opened again, the table is there with its run.
    EXPECT_EQ(TAlmacenSql::DeUsuario(archivo)->Corridas(std::nullopt).size(), 1u);
}

TEST(Historial, StoreThatFailsOnlyWarnsAndTheOthersStillKeepTheRun)
{
    THistorial h;
    auto falla = std::make_unique<TAlmacenFalso>();
    auto sana = std::make_unique<TAlmacenFalso>();
    falla->Fallar = true;
    // The reference stays good after the move below: only the pointer changes hands, and h keeps
    // the object alive until the end of the test.
    TAlmacenFalso& registro = *sana;
    // The failing store is added first, so the other gets the run only if Guardar carries on after
    // a failure.
    h.Agregar(std::move(falla));
    h.Agregar(std::move(sana));
    const QStringList avisos = h.Guardar(Ejemplo(340, 1, 31));
    // One store failed, so there is one warning, and it must carry the text of the exception.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("disco lleno")));
    EXPECT_EQ(registro.Registros.size(), 1u);
}

struct TSolape {
    const char* Nombre;
    std::int16_t Empresa;
    int Desde, Hasta;   // days of January of the recorded run
    TResultadoCorrida Resultado;
    bool Avisa;
};

class SolapadasTest : public testing::TestWithParam<TSolape> {};

// The new run is 10 to 20 January of company 340.
TEST_P(SolapadasTest, OnlyDoneRunsOfTheCompanyWhoseRangeMeetsTheNewOne)
{
    THistorial h;
    auto almacen = std::make_unique<TAlmacenFalso>();
    // The run is saved straight into the store before h takes ownership of it.
    almacen->Guardar(Ejemplo(GetParam().Empresa, GetParam().Desde, GetParam().Hasta,
                             GetParam().Resultado));
    h.Agregar(std::move(almacen));
    const auto solapadas = h.Solapadas(340, EncodeDate(2026, 1, 10), EncodeDate(2026, 1, 20));
    EXPECT_EQ(solapadas.size(), GetParam().Avisa ? 1u : 0u);
    const QString texto = TextoSolapadas(solapadas);
    // The text has to name both the file and the user when there is an overlap, and must not show
    // the pair for an empty list.
    EXPECT_EQ(texto.contains(QStringLiteral("/tmp/enero.txt")) && texto.contains(QStringLiteral("ana")),
              GetParam().Avisa);
}

// A month exported again and again: the warning names the ten most recent and counts the rest.
TEST(TextoSolapadasTest, ListsTheTenMostRecentAndCountsTheRest)
{
    std::vector<TRegistroCorrida> solapadas;
    // The records differ only in their file name, so the numbers show that the text keeps the
    // order of the list it is given, with 0 as the most recent.
    for (int i = 0; i < 25; ++i) {
        solapadas.push_back(Ejemplo(340, 1, 31));
        solapadas.back().Archivo = QStringLiteral("/tmp/enero-%1.txt").arg(i);
    }
    const auto lineas = [](const QString& t) { return t.split(QLatin1Char('\n')); };
    QStringList texto = lineas(TextoSolapadas(solapadas));
    // A heading, the ten runs shown and a closing line make 12 lines; the closing one counts 25 -
    // 10 = 15.
    ASSERT_EQ(texto.size(), 1 + SolapadasMostradas + 1);
    EXPECT_TRUE(texto[1].endsWith(QStringLiteral("/tmp/enero-0.txt")));
    EXPECT_TRUE(texto[10].endsWith(QStringLiteral("/tmp/enero-9.txt")));
    EXPECT_EQ(texto.last(), QStringLiteral("  y 15 exportaciones anteriores más."));
    // Eleven runs leave one over, which needs the singular wording.
    solapadas.resize(11);
    EXPECT_EQ(lineas(TextoSolapadas(solapadas)).last(), QStringLiteral("  y 1 exportación anterior más."));
    // With exactly ten nothing is left to count, so the last line is a run and not a total.
    solapadas.resize(10);
    EXPECT_TRUE(lineas(TextoSolapadas(solapadas)).last().endsWith(QStringLiteral("/tmp/enero-9.txt")));
}

// Both ends of a range belong to it: a recorded run ending on the 10th meets one starting that
// day, while one ending on the 9th does not. Stopped and failed runs never warn, even with the
// same days.
INSTANTIATE_TEST_SUITE_P(
    Rangos, SolapadasTest,
    testing::Values(TSolape{"SameRange", 340, 10, 20, TResultadoCorrida::Terminada, true},
                    TSolape{"WholeMonth", 340, 1, 31, TResultadoCorrida::Terminada, true},
                    TSolape{"EndsOnTheFirstDay", 340, 1, 10, TResultadoCorrida::Terminada, true},
                    TSolape{"StartsOnTheLastDay", 340, 20, 31, TResultadoCorrida::Terminada, true},
                    TSolape{"EndsTheDayBefore", 340, 1, 9, TResultadoCorrida::Terminada, false},
                    TSolape{"OtherCompany", 341, 10, 20, TResultadoCorrida::Terminada, false},
                    TSolape{"StoppedRun", 340, 10, 20, TResultadoCorrida::Detenida, false},
                    TSolape{"FailedRun", 340, 10, 20, TResultadoCorrida::Error, false}),
    [](const auto& info) { return std::string(info.param.Nombre); });

// When Rechazado is true the two expected settings are not looked at, because reading must throw.
struct TAjuste {
    const char* Nombre;
    const char* Texto;   // the [Zelmor] section's keys
    bool EnBase, Manifiesto, Rechazado;
};

class AjustesTest : public testing::TestWithParam<TAjuste> {};

TEST_P(AjustesTest, ReadsTheTwoKeys)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("zelmor.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Zelmor]\n") + GetParam().Texto);
    f.close();
    // A refused file yields no settings to compare, so the test ends here.
    if (GetParam().Rechazado) {
        EXPECT_THROW(LeerAjustesHistorial(ini), EInOutError);
        return;
    }
    const TAjustesHistorial a = LeerAjustesHistorial(ini);
    EXPECT_EQ(a.EnBase, GetParam().EnBase);
    EXPECT_EQ(a.Manifiesto, GetParam().Manifiesto);
}

// A missing key means off, but a misspelt value is an error: were bsae read as off, the user would
// believe the runs were being kept in the database.
INSTANTIATE_TEST_SUITE_P(
    Claves, AjustesTest,
    testing::Values(TAjuste{"Missing", "CodePage=windows-1252\n", false, false, false},
                    TAjuste{"Both", "Historial=base\nManifiesto=si\n", true, true, false},
                    TAjuste{"AnyCaseAndAccent", "Historial=BASE\nManifiesto=Sí\n", true, true, false},
                    TAjuste{"SaidOff", "Historial=usuario\nManifiesto=no\n", false, false, false},
                    TAjuste{"TypingErrorRefused", "Historial=bsae\n", false, false, true}),
    [](const auto& info) { return std::string(info.param.Nombre); });

// An empty path is a normal case that gives the defaults, not an error about a file that cannot be
// read.
TEST(Ajustes, NoConfigurationFileMeansEverythingOff)
{
    const TAjustesHistorial a = LeerAjustesHistorial(QString());
    EXPECT_FALSE(a.EnBase);
    EXPECT_FALSE(a.Manifiesto);
}

}  // namespace
