// SPDX-License-Identifier: Apache-2.0
// bin/zelmor-interfaz run as a user runs it, over the fixture database corrupted per case: the
// exit code, the message, what became of the old file at --output, and that no temporary file
// is left behind.
#include "BaseFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The bytes put at the output path before a run. They end in a carriage return and newline but
// match no line of the expected file, so a test can tell "left alone" from "rewritten" by
// comparing bytes. A case that expects the old file to survive compares against this constant, and
// one that expects replacement first checks that the bytes differ from it.
const QByteArray Viejo = "el mes pasado\r\n";
// The expected output for company 340 and January 2026. It is compared byte for byte, so its line
// ends and its code page are part of the expectation. Seven of the tests read it, some only as a
// prefix check, so changing the fixture movements means changing this file too.
const QString Dorado = QStringLiteral(ZELMOR_SOURCE_DIR "/tests/interface/fixtures/interfaz-340.txt");

// The environment variable wins over the path compiled in, so the same test binary can be pointed
// at another build folder at run time. The compiled-in default is used when the variable is not
// set at all.
QString Comando()
{
    const QString dir = qEnvironmentVariable("ZELMOR_BINARY_DIR", QStringLiteral(ZELMOR_BINARY_DIR));
    return dir + QStringLiteral("/bin/zelmor-interfaz");
}

// An unreadable or missing file gives an empty array instead of a failure. In a comparison with
// the old bytes a vanished file therefore shows up as a mismatch.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits up to `ms` for the run and kills one still going then; true when it ended by itself.
bool Termino(QProcess& p, int ms)
{
    // False also comes back when QProcess reports an error, for instance when the program could
    // not be started. After a time-out the kill is followed by a second wait, which reaps the
    // process so that no run outlives its test or still holds files in the temporary folder.
    if (p.waitForFinished(ms))
        return true;
    p.kill();
    p.waitForFinished();
    return false;
}

// Truncates or creates the file. GoogleTest's ASSERT macros need a function returning void, and a
// failure leaves only this helper: the test is marked failed but its caller carries on. The QFile
// destructor flushes and closes, so the bytes are on disk before the command is started.
void Escribir(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The SQLite schema as an older or foreign database may have it: VAL_TRAN without its checks.
QString EsquemaSinRestricciones()
{
    // The pattern runs lazily from the column's type to the first "e308)," and may not cross a
    // semicolon, so it stays within one CREATE statement. It depends on how the schema file words
    // that check: if the wording changes and nothing matches, the schema comes back unchanged and
    // the corruptions that need the loose column meet the constraint again.
    QString esquema = LeerArchivo(QStringLiteral(ZELMOR_SOURCE_DIR "/db/schema-sqlite.sql"));
    esquema.replace(QRegularExpression(QStringLiteral("VAL_TRAN\\s+NUMERIC\\(18,2\\)[^;]*?e308\\),")),
                    QStringLiteral("VAL_TRAN NUMERIC(18,2),"));
    return esquema;
}

// What is expected at the output path after the run. Only the third value uses the line count of
// the case.
enum class TArchivo {
    Intacto,      // the old bytes, untouched
    Dorado,       // the complete, correct file
    Reemplazado,  // a new file, with `lineas` lines
};

// One row of the table below. The rows are written positionally, so the order of the fields
// matters: a row ending in "8, false, true" means eight lines, no partial file, and the schema
// without its checks. A new field belongs at the end with a default, or every row shifts.
struct CasoComando {
    const char* name;
    // Tested by its first character, so it must point to a string: use "" for no corruption, not
    // null.
    const char* sql;            // the corruption, run on the fixture; may be empty
    // Split at blanks before the placeholders are filled in, so a temporary folder with a blank in
    // its path still gives one argument. An argument cannot itself contain a blank.
    const char* args;           // {db} {out} {ini} {enlace} are replaced; blanks separate
    // Null and "" differ here: null writes no file, and the folder check then expects none.
    const char* ini;            // a zelmor.ini to write ({db} replaced), or null
    // In these cases 0 is a complete run, 1 an error or rows left out, 2 a request refused because
    // of its options or paths, and 3 a run with nothing to write for the company or range. A crash
    // is reported as -1 and so matches none of them.
    int salida;
    const char* mensaje;        // in standard error or output
    TArchivo archivo;
    int lineas = 0;             // for Reemplazado
    // When set, the message must also name the full path of the partial file, so that the user can
    // find it.
    bool incompleto = false;    // <out>.incompleto kept beside it
    // Needed where the corruption is an amount that the schema's own check would reject, such as
    // NULL, text or infinity: the UPDATE has to succeed for the program to meet the value.
    bool sinRestricciones = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const CasoComando& c, std::ostream* os) { *os << c.name; }

constexpr const char* kNormal = "-f 2026-01-01 -t 2026-01-31 -c 340 --database {db} -o {out}";
// Reaches the database through an alias in the configuration file instead of --database, so a case
// using it must also supply the text of that file.
constexpr const char* kPorAlias = "-f 2026-01-01 -t 2026-01-31 -c 340 --config {ini} -o {out}";

// Each parameter gets a fresh fixture object and with it a new temporary folder, so a corruption
// in one case cannot reach the next. The folder is deleted with the object.
class ComandoInterfaz : public testing::TestWithParam<CasoComando> {
protected:
    // Only works out the paths. The files are made in Ejecutar, because the schema and the
    // configuration depend on the case.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("fixture.sqlite"));
        out = dir.filePath(QStringLiteral("interfaz.txt"));
        ini = dir.filePath(QStringLiteral("zelmor.ini"));
    }

    // Builds the case's files, runs the command and returns its exit code, or -1 when it hung or
    // crashed. The output is left in `texto`, which the test prints when an expectation fails.
    int Ejecutar(const CasoComando& c)
    {
        // The order is fixed: tables first, then the fixture's rows, then the case's corruption,
        // which updates rows by their RMT_MOVI or drops tables and so needs both in place.
        EjecutarScriptSqlite(db, c.sinRestricciones ? EsquemaSinRestricciones()
                                                    : LeerArchivo(QStringLiteral(
                                                          ZELMOR_SOURCE_DIR "/db/schema-sqlite.sql")));
        EjecutarScriptSqlite(db, LeerArchivo(QStringLiteral(
                                     ZELMOR_SOURCE_DIR "/tests/interface/fixtures/movimientos-340.sql")));
        // The fixture's row of an unknown document type would make every run a partial one.
        EjecutarScriptSqlite(db, QStringLiteral("DELETE FROM NM_NCMOV WHERE TIP_CONT = 'X';"));
        if (*c.sql)
            EjecutarScriptSqlite(db, QString::fromUtf8(c.sql));
        if (c.ini)
            Escribir(ini, QString::fromUtf8(c.ini).replace(QStringLiteral("{db}"), db).toUtf8());
        // The old file is there before every run, even when the case sends the output elsewhere.
        // Its bytes afterwards show whether a refused or failed run touched it.
        Escribir(out, Viejo);
        QStringList args;
        for (QString a : QString::fromUtf8(c.args).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (a == QLatin1String("{enlace}")) {
                // Creates a link named "enlace" that points to the database, and passes only its
                // bare name. The program has to resolve both the relative path and the link to see
                // that the output is its own input.
                QFile::link(db, dir.filePath(QStringLiteral("enlace")));
                a = QStringLiteral("enlace");
            }
            args << a.replace(QStringLiteral("{db}"), db)
                        .replace(QStringLiteral("{out}"), out)
                        .replace(QStringLiteral("{ini}"), ini);
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the developer's shell must not decide which configuration the run
        // reads; the cases give theirs with --config.
        env.remove(QStringLiteral("ZELMOR_CONFIG"));
        p.setProcessEnvironment(env);
        // Arguments such as "./fixture.sqlite", "zelmor.ini" and "fixture.sqlite-wal" are relative
        // and name the case's files only from this folder. A stray file created by a relative name
        // also lands where the test looks for it.
        p.setWorkingDirectory(dir.path());
        p.start(Comando(), args);
        // Bounded: a run that hangs fails the case instead of the suite.
        if (!Termino(p, 30000)) {
            ADD_FAILURE() << "the run did not end in 30 s";
            return -1;
        }
        // Both streams are joined because a case's message may be in either: errors and the
        // closing summary are looked for in the same way.
        texto = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
        // A process killed by a signal has no meaningful exit code, so it is turned into -1, which
        // no case expects.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QTemporaryDir dir;
    QString db, out, ini, texto;
};

// Runs the checks shared by all the cases: exit code, message, the bytes at the output path, the
// partial file, and finally the exact list of files in the folder.
TEST_P(ComandoInterfaz, GivesTheSoundResult)
{
    const CasoComando& c = GetParam();
    EXPECT_EQ(Ejecutar(c), c.salida) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c.mensaje))) << texto.toStdString();
    const QByteArray bytes = Bytes(out);
    switch (c.archivo) {
    case TArchivo::Intacto: EXPECT_EQ(bytes, Viejo); break;
    case TArchivo::Dorado: EXPECT_EQ(bytes, Bytes(Dorado)); break;
    case TArchivo::Reemplazado:
        EXPECT_NE(bytes, Viejo);
        // Both counts must equal the expected number of lines. The first counts complete line
        // ends, the second any newline, so a bare newline that came in with a value makes the
        // second larger and fails the case.
        EXPECT_EQ(bytes.count("\r\n"), c.lineas);
        EXPECT_EQ(bytes.count("\n"), c.lineas);
        break;
    }
    EXPECT_EQ(QFile::exists(out + QStringLiteral(".incompleto")), c.incompleto);
    if (c.incompleto)
        EXPECT_TRUE(texto.contains(out + QStringLiteral(".incompleto"))) << texto.toStdString();
    // Nothing else is left in the folder: no temporary file, no database created.
    QStringList esperados = {QStringLiteral("fixture.sqlite"), QStringLiteral("interfaz.txt")};
    if (c.ini)
        esperados << QStringLiteral("zelmor.ini");
    if (QString::fromUtf8(c.args).contains(QStringLiteral("{enlace}")))
        esperados << QStringLiteral("enlace");
    if (c.incompleto)
        esperados << QStringLiteral("interfaz.txt.incompleto");
    // Hidden and System bring in dot files, sockets and dangling links, which a plain listing
    // would omit. A leftover SQLite journal or a temporary file under any name therefore breaks
    // the comparison.
    QStringList hay = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // QDir returns the names sorted, so the expected list is sorted too. All the names are lower
    // case, so QDir's order, which ignores case, and the plain string order agree.
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(hay, esperados);
}

// The sound fixture gives 9 lines, and a case that spoils one movement or its group expects 8 and
// exit code 1. The out-of-range codes are picked by what 16 bits would make of them: 65876 - 65536
// = 340, the valid company itself; 65537 becomes 1, a concept in use; 70000 becomes 4464; 32768
// becomes -32768. A wrapped value could thus pass for a real one, so the message must quote the
// number as stored.
const CasoComando kCasos[] = {
    {"complete_run", "", kNormal, nullptr, 0, "Total: 9 líneas", TArchivo::Dorado},
    // Company filter.
    {"Regression_OtherCompanysMovementsWereWritten",
     "INSERT INTO NM_NCMOV (RMT_MOVI, COD_EMPR, TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,"
     " NAT_TRAN, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA)"
     " VALUES (99, 341, 'A', 'U1', '510506', '01', 7, 'D', '', '2026-01-03 00:00:00', 1, 1,"
     " 'PAGO', '123', 10, '1');",
     kNormal, nullptr, 0, "Total: 9 líneas", TArchivo::Dorado},
    // The output is one of the inputs.
    {"Regression_OutputWasTheDatabase", "", "-f 2026-01-01 -t 2026-01-31 -c 340 --database {db} -o {db}",
     nullptr, 2, "se destruiría", TArchivo::Intacto},
    {"Regression_OutputWasTheDatabaseByAnotherName", "",
     "-f 2026-01-01 -t 2026-01-31 -c 340 --database {db} -o ./fixture.sqlite", nullptr, 2,
     "se destruiría", TArchivo::Intacto},
    {"Regression_OutputWasTheDatabaseThroughALink", "",
     "-f 2026-01-01 -t 2026-01-31 -c 340 --database {db} -o {enlace}", nullptr, 2,
     "se destruiría", TArchivo::Intacto},
    {"Regression_OutputWasTheDatabasesJournal", "",
     "-f 2026-01-01 -t 2026-01-31 -c 340 --database {db} -o fixture.sqlite-wal", nullptr, 2,
     "se destruiría", TArchivo::Intacto},
    {"Regression_OutputWasTheAliassDatabase", "",
     "-f 2026-01-01 -t 2026-01-31 -c 340 --config {ini} -o fixture.sqlite",
     "[Alias:Z]\nDriverID=SQLite\nDATABASE={db}\n", 2, "se destruiría", TArchivo::Intacto},
    {"Regression_OutputWasTheConfiguration", "",
     "-f 2026-01-01 -t 2026-01-31 -c 340 --config {ini} -o zelmor.ini",
     "[Alias:Z]\nDriverID=SQLite\nDATABASE={db}\n", 2, "se destruiría", TArchivo::Intacto},
    {"Regression_ErrorReportWasTheDatabase", "", "-f 2026-01-01 -t 2026-01-31 -c 340 "
     "--database {db} -o {out} --error-report ./fixture.sqlite", nullptr, 2, "se destruiría",
     TArchivo::Intacto},
    {"Regression_ErrorReportWasTheOutput", "", "-f 2026-01-01 -t 2026-01-31 -c 340 "
     "--database {db} -o {out} --error-report interfaz.txt", nullptr, 2, "se destruiría",
     TArchivo::Intacto},
    // Values that would break the line structure.
    {"Regression_LineBreakInAValueBrokeTheLines",
     "UPDATE NM_CONCE SET NOM_CONC = 'SUELDO' || char(13, 10) || 'BASICO' WHERE COD_CONC = 1;"
     "UPDATE NM_NCMOV SET NRO_DOCU = '12' || char(0) || '3' WHERE RMT_MOVI = 1;",
     kNormal, nullptr, 0, "caracteres de control (escritos como blancos): 5",
     TArchivo::Reemplazado, 9},
    {"PercentInAValueIsCountedAsAWarning",
     "UPDATE NM_NCMOV SET COD_CUEN = '51%506' WHERE RMT_MOVI = 1;", kNormal, nullptr, 0,
     "valores que contienen \"%\": 1", TArchivo::Reemplazado, 9},
    {"CharacterTheCodePageLacksIsCounted",
     "UPDATE NM_NCMOV SET SUB_CUE1 = 'Ω1' WHERE RMT_MOVI = 1;", kNormal, nullptr, 0,
     "la página de códigos no tiene (escritos como \"?\"): 1", TArchivo::Reemplazado, 9},
    // Company codes.
    {"Regression_Company65876Wrapped", "", "-f 2026-01-01 -t 2026-01-31 -c 65876 --database {db} -o {out}",
     nullptr, 2, "fuera de rango", TArchivo::Intacto},
    {"Regression_Company32768Wrapped", "", "-f 2026-01-01 -t 2026-01-31 -c 32768 --database {db} -o {out}",
     nullptr, 2, "fuera de rango", TArchivo::Intacto},
    {"Regression_CompanyMinus32769Wrapped", "",
     "-f 2026-01-01 -t 2026-01-31 -c -32769 --database {db} -o {out}", nullptr, 2,
     "fuera de rango", TArchivo::Intacto},
    {"UnknownCompanyIsWarnedAbout", "", "-f 2026-01-01 -t 2026-01-31 -c 342 --database {db} -o {out}",
     nullptr, 3, "la empresa 342 no existe en GN_EMPRE", TArchivo::Intacto},
    // Codes and amounts the file cannot carry.
    {"Regression_ConceptBeyond16BitsWrapped", "UPDATE NM_NCMOV SET COD_CONC = 65537 WHERE RMT_MOVI = 1;",
     kNormal, nullptr, 1, "COD_CONC 65537", TArchivo::Reemplazado, 8},
    {"Regression_CostCentreBeyond16BitsWrapped",
     "UPDATE NM_NCMOV SET COD_CCOS = 70000 WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "COD_CCOS 70000", TArchivo::Reemplazado, 8},
    {"Regression_ProcessBeyond16BitsWrapped",
     "UPDATE NM_NCMOV SET COD_IPRO = 65537 WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "COD_IPRO 65537", TArchivo::Reemplazado, 8},
    {"Regression_NullAmountWasWrittenAsZero", "UPDATE NM_NCMOV SET VAL_TRAN = NULL WHERE RMT_MOVI = 1;",
     kNormal, nullptr, 1, "VAL_TRAN nulo o no finito", TArchivo::Reemplazado, 8, false, true},
    {"Regression_InfiniteAmountWasWritten", "UPDATE NM_NCMOV SET VAL_TRAN = 9e999 WHERE RMT_MOVI = 1;",
     kNormal, nullptr, 1, "VAL_TRAN nulo o no finito", TArchivo::Reemplazado, 8, false, true},
    {"Regression_LongAmountLostItsLeadingDigits",
     "UPDATE NM_NCMOV SET VAL_TRAN = 123456789012345678 WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "no cabe", TArchivo::Reemplazado, 8},
    // Amounts that are no numbers where the table lacks the schema's check: SUM would read them
    // as 0 or as their leading digits. Movement 5 shares its group with movement 4.
    {"Regression_TextAmountWasWrittenAsZero", "UPDATE NM_NCMOV SET VAL_TRAN = 'abc' WHERE RMT_MOVI = 5;",
     kNormal, nullptr, 1, "VAL_TRAN 'abc' no es un número (cuenta CUENTA51, documento DOC-2026",
     TArchivo::Reemplazado, 8, false, true},
    {"Regression_NaNAmountWasWrittenAsZero", "UPDATE NM_NCMOV SET VAL_TRAN = 'NaN' WHERE RMT_MOVI = 1;",
     kNormal, nullptr, 1, "VAL_TRAN 'NaN' no es un número (cuenta 510506, documento 123)",
     TArchivo::Reemplazado, 8, false, true},
    {"Regression_AmountWithACommaWasWrittenAsItsWholePart",
     "UPDATE NM_NCMOV SET VAL_TRAN = '12,50' WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "VAL_TRAN '12,50' no es un número", TArchivo::Reemplazado, 8, false, true},
    {"Regression_HugeAmountWasWrittenWithAnExponent",
     "UPDATE NM_NCMOV SET VAL_TRAN = 1e300 WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "el valor 1E300 no se puede escribir sin exponente", TArchivo::Reemplazado, 8},
    {"Regression_TinyAmountWasWrittenWithAnExponent",
     "UPDATE NM_NCMOV SET VAL_TRAN = 1e-300 WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "no se puede escribir sin exponente", TArchivo::Reemplazado, 8},
    {"Regression_TextInAProcessCodeStoppedTheRunInEnglish",
     "UPDATE NM_NCMOV SET COD_IPRO = 'x' WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "COD_IPRO 'x' no es un número entero (cuenta 510506, documento 123)", TArchivo::Reemplazado, 8},
    {"Regression_TextInAConceptCodeStoppedTheRunInEnglish",
     "UPDATE NM_NCMOV SET COD_CONC = 'uno' WHERE RMT_MOVI = 1;", kNormal, nullptr, 1,
     "COD_CONC 'uno' no es un número entero", TArchivo::Reemplazado, 8},
    // Errors part-way keep the old file.
    {"Regression_MissingLookupTableReplacedTheFile", "DROP TABLE NM_TNOMI;", kNormal, nullptr, 1,
     "NM_TNOMI", TArchivo::Intacto, 0, true},
    // A report that cannot be written is refused before the run, so it can hide no run's error.
    {"Regression_FailedReportHidTheRunsError", "DROP TABLE NM_TNOMI;",
     "-f 2026-01-01 -t 2026-01-31 -c 340 --database {db} -o {out} --error-report no-existe/r.pdf",
     nullptr, 2, "no-existe no existe", TArchivo::Intacto},
    {"Regression_BadPayrollClassReplacedTheFile",
     "UPDATE NM_NCMOV SET CAM_RELA = 'Q1' WHERE RMT_MOVI = 9;", kNormal, nullptr, 1,
     ".incompleto", TArchivo::Intacto, 0, true},
    // Ranges without movements.
    {"Regression_EmptyRangeExitedZero", "", "-f 2025-01-01 -t 2025-01-31 -c 340 --database {db} -o {out}",
     nullptr, 3, "No hay movimientos", TArchivo::Intacto},
    {"Regression_EndBeforeStartExitedZero", "",
     "-f 2026-01-31 -t 2026-01-01 -c 340 --database {db} -o {out}", nullptr, 3,
     "anterior a la inicial", TArchivo::Intacto},
    // Options.
    {"Regression_DateWithTrailingLetterAccepted", "",
     "-f 2026-01-01x -t 2026-01-31 -c 340 --database {db} -o {out}", nullptr, 2, "2026-01-01x",
     TArchivo::Intacto},
    {"Regression_OptionGivenTwiceTookTheLast", "",
     "-f 2026-01-01 -t 2026-01-31 -c 340 -c 341 --database {db} -o {out}", nullptr, 2,
     "más de una vez", TArchivo::Intacto},
    // Configuration.
    {"Regression_AliasToAMissingFileCreatedIt", "", kPorAlias,
     "[Alias:Z]\nDriverID=SQLite\nDATABASE=no-existe.sqlite\n", 1, "No existe la base de datos",
     TArchivo::Intacto},
    {"Regression_BinaryConfigurationSaidNoAlias", "", kPorAlias, "\x7F" "ELF\x02\x01\x01\x03", 1,
     "no es un archivo de texto", TArchivo::Intacto},
    {"Regression_UnsetPasswordEnvWasIgnored", "", kPorAlias,
     "[Alias:Z]\nDriverID=SQLite\nDATABASE={db}\nPASSWORD_ENV=ZELMOR_PRUEBA_NO_DEFINIDA\n", 1,
     "ZELMOR_PRUEBA_NO_DEFINIDA", TArchivo::Intacto},
};

// The case's name becomes the last part of the test's name, so it can be picked with a filter.
// GoogleTest accepts only letters, digits and underscores there and requires each name to be
// unique.
INSTANTIATE_TEST_SUITE_P(Casos, ComandoInterfaz, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the command through /bin/sh with `preludio` before it (a limit, a redirection).
struct TCorridaShell {
    // Stays -1 unless the command ended by itself.
    int salida = -1;
    QString texto;
};

// The script is "<preludio>; exec "$0" "$@" <sufijo>". The shell takes the first word after the
// script as $0, here the command, and the rest as "$@", so the arguments need no quoting of their
// own. Because of exec the command replaces the shell: the limits set by the prelude carry over,
// and the status QProcess sees is the command's own. Only standard error is returned.
TCorridaShell CorrerEnShell(const QString& preludio, const QString& sufijo, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), preludio + QStringLiteral("; exec \"$0\" \"$@\" ") + sufijo,
                        Comando()} + args);
    Termino(p, 30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// A sound database and an old output file for tests that disturb the run from outside, with
// limits, signals or odd targets, instead of through a table of corruptions.
class ComandoInterfazLimites : public testing::Test {
protected:
    void SetUp() override
    {
        db = CrearBaseSqlite(dir);
        EjecutarScriptSqlite(db, QStringLiteral("DELETE FROM NM_NCMOV WHERE TIP_CONT = 'X';"));
        out = dir.filePath(QStringLiteral("interfaz.txt"));
        Escribir(out, Viejo);
        // "-o" and its path must stay the last two entries: the derived fixture cuts exactly two
        // from the end to put another target there.
        args = QStringList{QStringLiteral("-f"), QStringLiteral("2026-01-01"), QStringLiteral("-t"),
                           QStringLiteral("2026-01-31"), QStringLiteral("-c"), QStringLiteral("340"),
                           QStringLiteral("--database"), db, QStringLiteral("-o"), out};
    }
    // The names of the files left, sorted by QDir, to compare with a literal list. Special files
    // such as a FIFO are not listed, since the System filter is not given.
    QStringList Restantes() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString db, out;
    QStringList args;
};

// Going over the file size limit raises SIGXFSZ, whose default action ends the process. That would
// arrive here as -1; exit code 1 with a message naming the file shows that the program handled the
// failed write itself.
TEST_F(ComandoInterfazLimites, Regression_WriteLimitKilledTheRunWithoutAMessage)
{
    // One block: the file (2.5 kB) cannot be written, the database can still be read.
    const TCorridaShell r = CorrerEnShell(QStringLiteral("ulimit -f 1"), QString(), args);
    EXPECT_EQ(r.salida, 1) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains(QStringLiteral("interfaz.txt"))) << r.texto.toStdString();
    EXPECT_EQ(Bytes(out), Viejo);
    EXPECT_EQ(Restantes(), (QStringList{"fixture.sqlite", "interfaz.txt"}));
}

TEST_F(ComandoInterfazLimites, Regression_SummaryThatCouldNotBeWrittenExitedZero)
{
    // The colon is the shell's command that does nothing, needed because a script cannot begin
    // with a semicolon. Every write to /dev/full fails for lack of space, so the run's work
    // succeeds and only its summary is lost.
    const TCorridaShell r = CorrerEnShell(QStringLiteral(":"), QStringLiteral("> /dev/full"), args);
    EXPECT_EQ(r.salida, 1) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains(QStringLiteral("salida estándar"))) << r.texto.toStdString();
}

// The movement table as a view that never ends: the grouped query runs until it is stopped.
const char* const kMovimientosSinFin =
    "DROP TABLE NM_NCMOV;"
    "CREATE VIEW NM_NCMOV AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N"
    " WHERE I < 1000000000) SELECT 340 AS COD_EMPR, 'A' AS TIP_CONT, 'U' AS CCO_RELA,"
    " 'C' AS COD_CUEN, '' AS SUB_CUE1, 1.0 AS VAL_TRAN, 'D' AS NAT_TRAN, '' AS COD_TREL,"
    " '2026-01-02 00:00:00' AS FEC_PROC, 1 AS COD_CONC, 1 AS COD_IPRO, '' AS OBS_ERVA,"
    " I AS NRO_DOCU, 10 AS COD_CCOS, '1' AS CAM_RELA FROM N;";

TEST_F(ComandoInterfazLimites, Regression_CtrlCDuringTheGroupedQueryKilledTheProgram)
{
    // Each of the view's thousand million rows has its own NRO_DOCU, so the grouping cannot fold
    // them and keeps the query busy far longer than the test waits.
    EjecutarScriptSqlite(db, QString::fromLatin1(kMovimientosSinFin));
    QProcess p;
    p.start(Comando(), args);
    ASSERT_TRUE(p.waitForStarted());
    // Gives the program time to start, install its handler and enter the query. The signal then
    // arrives while SQLite is working, not between two rows of output.
    QThread::msleep(700);
    ::kill(pid_t(p.processId()), SIGINT);
    const bool termino = Termino(p, 20000);
    ASSERT_TRUE(termino) << "Ctrl-C did not stop the grouped query";
    // Separates a program that caught the signal and left in order from one killed by it. The code
    // 130 is the shell convention of 128 plus the signal number, 2 for SIGINT.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral("detenido antes de escribir líneas")));
    EXPECT_EQ(Bytes(out), Viejo);
    // No partial file is expected, unlike after an interruption later in the run: the query was
    // stopped before there was a line to keep.
    EXPECT_EQ(Restantes(), (QStringList{"fixture.sqlite", "interfaz.txt"}));
}

TEST_F(ComandoInterfazLimites, Regression_SigintIgnoredAtStartWasHandled)
{
    EjecutarScriptSqlite(db, QString::fromLatin1(kMovimientosSinFin));
    QProcess p;
    // A signal set to be ignored stays ignored across exec, which is how shells without job
    // control start background commands. The program must notice that and not install its own
    // handler over it.
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), QStringLiteral("trap '' INT; exec \"$0\" \"$@\""),
                        Comando()} + args);
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(700);
    ::kill(pid_t(p.processId()), SIGINT);
    // Still running after the wait is the pass here. Termino then kills the process, so the
    // endless query does not go on after the test.
    EXPECT_FALSE(Termino(p, 700)) << "a background run stopped on SIGINT";
}

// A listening socket that never answers stands for a server that stopped answering.
struct TServidorMudo {
    TServidorMudo()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in dir{};
        // The port is left at 0 by the zero initialisation, so the kernel picks a free one and
        // parallel test runs do not collide. getsockname reads back which one it was; htonl and
        // ntohs convert to and from network byte order.
        dir.sin_family = AF_INET;
        dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
        ::listen(fd, 8);
        socklen_t largo = sizeof dir;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&dir), &largo);
        puerto = ntohs(dir.sin_port);
    }
    ~TServidorMudo() { ::close(fd); }
    // A configuration whose alias waits `segundos` for it.
    QString Ini(const QTemporaryDir& carpeta, int segundos = 60) const
    {
        // Writes the file into the given folder, replacing one already there, and returns its
        // path. The default of 60 seconds is deliberately longer than the bounds of the tests that
        // interrupt the run, so the time-out cannot end it for them.
        const QString ini = carpeta.filePath(QStringLiteral("zelmor.ini"));
        Escribir(ini, QStringLiteral("[Alias:PG]\nDriverID=PG\nSERVER=127.0.0.1\nPORT=%1\n"
                                     "DATABASE=x\nUSER_NAME=x\nCONNECT_TIMEOUT=%2\n")
                          .arg(puerto)
                          .arg(segundos)
                          .toUtf8());
        return ini;
    }
    int fd = -1;
    int puerto = 0;
};

// A server that takes the connection and never answers: the kernel accepts it into the listen
// queue, and nobody reads. The run must end with an error well within its bound.
TEST(ComandoInterfazPostgres, Regression_ServerThatNeverAnswersHungTheRun)
{
    const TServidorMudo servidor;
    QTemporaryDir carpeta;
    // Two seconds for the connection against a bound of 20 for the whole process: the margin
    // covers a slow machine, while a run that ignored the time-out would still be caught.
    const QString ini = servidor.Ini(carpeta, 2);
    QProcess p;
    p.start(Comando(), {QStringLiteral("-f"), QStringLiteral("2026-01-01"), QStringLiteral("-t"),
                        QStringLiteral("2026-01-31"), QStringLiteral("-c"), QStringLiteral("340"),
                        QStringLiteral("--config"), ini, QStringLiteral("-o"),
                        carpeta.filePath(QStringLiteral("x.txt"))});
    ASSERT_TRUE(Termino(p, 20000)) << "still connecting after 20 s";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("timeout")));
}

// Output targets other than a plain file, and the files around the target.
class ComandoInterfazSalidas : public ComandoInterfazLimites {
protected:
    // Runs the command in the test's folder with `extra` replacing the "-o <out>" pair.
    int Correr(const QStringList& extra, QProcess& p)
    {
        // Drops the trailing "-o <out>" pair, so a caller that still wants the usual output has to
        // pass it again in `extra`.
        QStringList a = args.mid(0, args.size() - 2) + extra;
        p.setWorkingDirectory(dir.path());
        p.start(Comando(), a);
        // On this path `salida` and `errores` keep what an earlier call left in them.
        if (!Termino(p, 30000)) return -1;
        salida = p.readAllStandardOutput();
        errores = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QByteArray salida;
    QString errores;
};

TEST_F(ComandoInterfazSalidas, Regression_DashWroteAFileNamedDash)
{
    QProcess p;
    EXPECT_EQ(Correr({QStringLiteral("-o"), QStringLiteral("-")}, p), 0) << errores.toStdString();
    // Equality, not a prefix: with "-" the summary must go to standard error, because a program
    // reading the pipe would take it for more lines of data.
    EXPECT_EQ(salida, Bytes(Dorado)) << "the lines, and nothing else, on standard output";
    EXPECT_TRUE(errores.contains(QStringLiteral("Archivo: salida estándar")));
    EXPECT_TRUE(errores.contains(QStringLiteral("Total: 9 líneas"))) << errores.toStdString();
    // The old interfaz.txt from the set-up is still listed; what must be absent is a file named
    // "-".
    EXPECT_EQ(Restantes(), (QStringList{"fixture.sqlite", "interfaz.txt"}));
}

TEST_F(ComandoInterfazSalidas, Regression_PipeAsOutputFailedAfterTheWholeRun)
{
    QProcess p;   // its standard output is a pipe
    EXPECT_EQ(Correr({QStringLiteral("-o"), QStringLiteral("/dev/stdout")}, p), 0)
        << errores.toStdString();
    // Only a prefix is required here, because with /dev/stdout given as a path the summary may
    // follow the lines on the same stream. A pipe can be neither renamed over nor replaced, so it
    // has to be written directly.
    EXPECT_TRUE(salida.startsWith(Bytes(Dorado))) << salida.toStdString();
    EXPECT_EQ(Restantes(), (QStringList{"fixture.sqlite", "interfaz.txt"}));
}

TEST_F(ComandoInterfazSalidas, Regression_EmptyOutputRanTheWholeJob)
{
    QProcess p;
    // QProcess passes the empty string as a real, empty argument, the way a shell does for an
    // unset variable in quotes. It must be refused as an option error, before the database is
    // read.
    EXPECT_EQ(Correr({QStringLiteral("-o"), QString()}, p), 2) << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("vacío"))) << errores.toStdString();
    EXPECT_EQ(Restantes(), (QStringList{"fixture.sqlite", "interfaz.txt"}));
}

TEST_F(ComandoInterfazSalidas, Regression_ErrorReportOnAFifoReplacedIt)
{
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("reporte")));
    // Opening a FIFO for writing blocks until someone reads it, and a rename onto it would put a
    // plain file in its place. The program therefore has to look at the type first and refuse.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QProcess p;
    EXPECT_EQ(Correr({QStringLiteral("-o"), out, QStringLiteral("--error-report"),
                      QString::fromLocal8Bit(fifo)}, p), 2)
        << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("no es un archivo regular"))) << errores.toStdString();
    struct stat st {};
    // lstat describes the name itself without following links, so this shows that the FIFO is
    // still there and not something put in its place.
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Bytes(out), Viejo);
}

// A link at "<out>.incompleto" (left there by someone) is replaced, never written through: not
// on success, not when an error keeps the lines so far.
TEST_F(ComandoInterfazSalidas, Regression_LinkAtThePartialNameWasFollowed)
{
    const QString victima = dir.filePath(QStringLiteral("victima.txt"));
    const QString parcial = out + QStringLiteral(".incompleto");
    Escribir(victima, "de otro\r\n");
    // The order of the rounds matters. The first one succeeds and leaves the complete file at the
    // output; the second drops a lookup table, which cannot be undone in this database, and
    // expects that complete file to survive.
    for (const bool conError : {false, true}) {
        SCOPED_TRACE(conError ? "error part-way" : "complete run");
        // Removes only the name, not what a link points to, and does nothing harmful when the name
        // is already gone.
        QFile::remove(parcial);
        ASSERT_TRUE(QFile::link(victima, parcial));
        if (conError) EjecutarScriptSqlite(db, QStringLiteral("DROP TABLE NM_TNOMI;"));
        QProcess p;
        EXPECT_EQ(Correr({QStringLiteral("-o"), out}, p), conError ? 1 : 0) << errores.toStdString();
        EXPECT_EQ(Bytes(victima), QByteArray("de otro\r\n"));
        // Checks that the link was not itself moved into place as the output, which would leave
        // the name pointing to someone else's file even though the bytes read through it were
        // right.
        EXPECT_FALSE(QFileInfo(out).isSymLink());
        EXPECT_FALSE(QFileInfo(parcial).isSymLink());
        EXPECT_TRUE(errores.contains(QStringLiteral("corrida anterior"))) << errores.toStdString();
        if (conError) {
            EXPECT_EQ(Bytes(out), Bytes(Dorado));   // the first round's file stays
            EXPECT_TRUE(QFileInfo(parcial).isFile());
            EXPECT_TRUE(errores.contains(parcial)) << errores.toStdString();
        } else {
            EXPECT_EQ(Bytes(out), Bytes(Dorado));
            EXPECT_FALSE(QFileInfo::exists(parcial));
        }
    }
}

// As root the check runs as nobody, the way another user meets root's file.
TEST_F(ComandoInterfazSalidas, Regression_ReadOnlyFileOfAnotherUserWasReplaced)
{
    // Mode 0444. Replacing a file by rename needs write permission on the folder, not on the file,
    // so the system alone would allow it; the program has to check the file's own permission and
    // refuse.
    ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    ::chmod(QFile::encodeName(db).constData(), 0644);
    // Folder and database are opened up just before this, so that the other user can enter, read
    // and create files there. The read-only output is then the one obstacle left, and the refusal
    // can come from nothing else.
    const QStringList comoNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                 QStringLiteral("--clear-groups"), Comando()};
    // Permission bits do not hold root back, so as root the command is run through setpriv under
    // the unprivileged user and group 65534. For an ordinary user the mode set above is enough.
    if (geteuid() == 0) {
        // The build may sit in a folder only root can enter (a private temporary folder).
        QProcess prueba;
        // A harmless trial run with --version first. If setpriv is missing or the program cannot
        // be reached by that user, the test is skipped, because the failure would say nothing
        // about the output file.
        prueba.start(QStringLiteral("setpriv"), comoNobody + QStringList{QStringLiteral("--version")});
        if (!Termino(prueba, 30000) || prueba.exitStatus() != QProcess::NormalExit
            || prueba.exitCode() != 0)
            GTEST_SKIP() << "nobody cannot run the program from this build folder";
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    if (geteuid() == 0)
        p.start(QStringLiteral("setpriv"), comoNobody + args);
    else
        p.start(Comando(), args);
    ASSERT_TRUE(Termino(p, 30000));
    const QString texto = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("no tiene permiso para escribirlo"))) << texto.toStdString();
    EXPECT_EQ(Bytes(out), Viejo);
    EXPECT_EQ(Restantes(), (QStringList{"fixture.sqlite", "interfaz.txt"}));
}

// The log table's rows of company 0 and session 0 are other runs': the report has this run's
// one row left out, on one page.
TEST_F(ComandoInterfazSalidas, Regression_ReportPrintedOtherRunsLogRows)
{
    // Adds 300 log rows that carry company 0 and session 0, enough to spill over one page if they
    // were printed, and one movement whose concept code 65537 is out of range. The report may show
    // only that last one, hence "(1 error(es))".
    EjecutarScriptSqlite(db, QStringLiteral(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 300)"
        " INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA,"
        " COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) SELECT 'OTRO', '2026-01-01 00:00:00', 'A', 0, 0,"
        " 'OTRO', 'OTRO', '2026-01-01 00:00:00', 0, 'error de otra corrida ' || I FROM N;"
        "UPDATE NM_NCMOV SET COD_CONC = 65537 WHERE RMT_MOVI = 1;"));
    const QString reporte = dir.filePath(QStringLiteral("reporte.pdf"));
    QProcess p;
    EXPECT_EQ(Correr({QStringLiteral("-o"), out, QStringLiteral("--error-report"), reporte}, p), 1)
        << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("(1 error(es))"))) << errores.toStdString();
    const QByteArray pdf = Bytes(reporte);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The page tree of a PDF holds its number of pages under /Count. The \D after the 1 keeps 10
    // or 12 pages from matching. fromLatin1 maps each byte to one character, so the binary parts
    // of the file do no harm to the search.
    EXPECT_TRUE(QString::fromLatin1(pdf).contains(QRegularExpression(QStringLiteral("/Count 1\\D"))))
        << "a single page";
}

// Movement 2's concept takes a moment to look up: a Ctrl-C then lands after the first
// line was written, and the run stops after the row in hand.
const char* const kConceptoLento =
    "ALTER TABLE NM_CONCE RENAME TO NM_CONCE_T;"
    "CREATE VIEW NM_CONCE AS SELECT * FROM NM_CONCE_T WHERE COD_CONC <> 2 OR (WITH RECURSIVE"
    " N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5000000) SELECT count(*) FROM N)"
    " > 0;";

// Waits up to 30 s until process `pid` holds open a file in `carpeta` (its unnamed file too).
bool EsperarArchivoAbierto(pid_t pid, const QString& carpeta)
{
    // Each entry here is a link to what the process has open. Following those links shows a file
    // that has no name in the folder yet, which listing the folder could not.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // 3000 rounds with a pause of 10 ms make the 30 seconds, plus the time spent reading the
    // entries.
    for (int intento = 0; intento < 3000; ++intento) {
        for (const QString& fd :
             QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char destino[4096];
            // readlink adds no terminating zero, so the length it returns is used to build the
            // string. It gives -1 when the descriptor was closed after the listing; such an entry
            // is passed over.
            const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(),
                                         destino, sizeof destino - 1);
            // The slash after the folder keeps out a neighbour whose name merely begins the same.
            // The database is excluded because it is open from early in the run and would end the
            // wait before the output exists.
            if (n > 0 && QString::fromLocal8Bit(destino, int(n)).startsWith(carpeta + QLatin1Char('/'))
                && !QString::fromLocal8Bit(destino, int(n)).endsWith(QLatin1String(".sqlite")))
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

TEST_F(ComandoInterfazSalidas, Regression_CtrlCAfterLinesReplacedTheFile)
{
    // The view returns the same rows as the table, since the count of 5000000 is always above 0.
    // Only the lookup of concept 2 is slowed, so the lines must still equal the expected ones as
    // far as they go.
    EjecutarScriptSqlite(db, QString::fromLatin1(kConceptoLento));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(Comando(), args);
    ASSERT_TRUE(p.waitForStarted());
    // Once the run holds a file in the folder the grouped query is done: the slow lookup follows.
    ASSERT_TRUE(EsperarArchivoAbierto(pid_t(p.processId()), dir.path()));
    // Lets the first line be written and the slow lookup begin. Without the pause the signal could
    // arrive with no line written, and the lower bound below would fail.
    QThread::msleep(100);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(Termino(p, 60000));
    const QString texto = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 130) << texto.toStdString();
    const QString parcial = out + QStringLiteral(".incompleto");
    EXPECT_EQ(Bytes(out), Viejo);
    const QByteArray lineas = Bytes(parcial);
    // At least one line and fewer than the full 9. Being a prefix of the expected file, checked
    // next, also rules out a line cut in the middle or changed; the partial file is the true
    // beginning of the output.
    EXPECT_GE(lineas.count("\r\n"), 1);
    EXPECT_LT(lineas.count("\r\n"), 9);
    EXPECT_TRUE(Bytes(Dorado).startsWith(lineas));
    EXPECT_TRUE(texto.contains(parcial) && texto.contains(QStringLiteral("no se tocó")))
        << texto.toStdString();
}

// Without a sync of the folder, the rename that put the new file in place could be lost with
// the power: the system calls after the rename must open the folder and sync it.
TEST_F(ComandoInterfazSalidas, Regression_PowerLossAfterTheRenameCouldLoseIt)
{
    const QString traza = dir.filePath(QStringLiteral("traza"));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The -f option follows threads and child processes, so a sync done outside the main thread is
    // seen as well. Only the calls that open, rename and sync are traced, which keeps the trace
    // short enough to print when the test fails.
    p.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-e"),
                                                  QStringLiteral("trace=rename,renameat,renameat2,"
                                                                 "openat,fsync"),
                                                  QStringLiteral("-o"), traza, Comando()}
                                          + args);
    if (!p.waitForStarted() || !Termino(p, 60000) || p.exitCode() != 0 || !QFile::exists(traza))
        GTEST_SKIP() << "strace cannot trace here";
    const QStringList lineas = QString::fromUtf8(Bytes(traza)).split(QLatin1Char('\n'));
    // The trace lies in the test's own folder and is removed once read; the lines are already in
    // memory.
    QFile::remove(traza);
    // Looks for the full path with its quotes. The closing quote keeps "<out>.incompleto" from
    // being taken for the target.
    const auto renombrado = std::find_if(lineas.begin(), lineas.end(), [&](const QString& l) {
        return l.contains(QStringLiteral("rename")) && l.contains(QStringLiteral("\"") + out + "\"");
    });
    ASSERT_NE(renombrado, lineas.end()) << "no rename onto the target";
    // Matches a successful open of the folder as a directory and captures the descriptor; a failed
    // call ends in "= -1" and does not match. The path is escaped because its characters could
    // mean something in a pattern.
    const QRegularExpression carpeta(
        QStringLiteral("openat\\(AT_FDCWD, \"%1\", [^)]*O_DIRECTORY[^)]*\\) = (\\d+)")
            .arg(QRegularExpression::escape(dir.path())));
    QString fd;
    // Starts at the rename, so a sync made earlier does not count: it would not cover the new
    // name. The descriptor is updated at each open because the kernel reuses numbers. For example,
    // "openat(...) = 7" followed by "fsync(7) = 0" ends the test as passed; another file's
    // fsync(5) does not.
    for (auto it = renombrado; it != lineas.end(); ++it) {
        if (const auto m = carpeta.match(*it); m.hasMatch()) fd = m.captured(1);
        if (!fd.isEmpty()
            && it->contains(QRegularExpression(QStringLiteral("fsync\\(%1\\)\\s+= 0").arg(fd))))
            return;
    }
    ADD_FAILURE() << "the folder was not synced after the rename:\n"
                  << QStringList(renombrado, lineas.end()).join(QLatin1Char('\n')).toStdString();
}

TEST(ComandoInterfazPostgres, Regression_TwoCtrlCCouldNotStopARunOnAServerThatStoppedAnswering)
{
    const TServidorMudo servidor;
    QTemporaryDir carpeta;
    const QString out = carpeta.filePath(QStringLiteral("x.txt"));
    Escribir(out, Viejo);
    QProcess p;
    p.start(Comando(), {QStringLiteral("-f"), QStringLiteral("2026-01-01"), QStringLiteral("-t"),
                        QStringLiteral("2026-01-31"), QStringLiteral("-c"), QStringLiteral("340"),
                        QStringLiteral("--config"), servidor.Ini(carpeta), QStringLiteral("-o"), out});
    ASSERT_TRUE(p.waitForStarted());
    // Time to start and get stuck waiting for the server's reply, where the first signal alone may
    // not be able to end the run.
    QThread::msleep(500);
    ::kill(pid_t(p.processId()), SIGINT);
    // Two signals of the same kind that are pending together are delivered as one. The gap lets
    // the first be handled, so that the second counts as a second.
    QThread::msleep(200);
    ::kill(pid_t(p.processId()), SIGINT);
    // Far below the 60 seconds of the configured time-out, so a run that ends in time was ended by
    // the signals and not by the connection giving up.
    ASSERT_TRUE(Termino(p, 5000)) << "two Ctrl-C did not end the run";
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("segundo Ctrl-C")));
    EXPECT_EQ(Bytes(out), Viejo);
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"x.txt", "zelmor.ini"}));
}

// Starts `programa` with core dumps allowed, kills it with SIGSEGV after a while and tells
// whether a core was dumped.
bool VolcoMemoria(const QByteArray& carpeta, const std::vector<std::string>& argv)
{
    // Uses fork directly instead of QProcess, because the test needs the raw wait status: it
    // carries the core dump flag that QProcess does not report.
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        // Shells often set this limit to 0, which would suppress the dump whatever the program
        // did. It is inherited across exec, so it is set in the child and leaves the test process
        // as it was.
        rlimit sin{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &sin);
        // Where the system names its core files by a relative path they land in the process's
        // working directory, here the temporary folder, and go away with it. The child leaves with
        // _exit, so that it does not run the exit handlers or flush the buffers copied from the
        // test process.
        if (::chdir(carpeta.constData()) != 0) ::_exit(127);
        // execv wants an array of pointers ending in null and does no search of PATH, so the first
        // entry must be a path. The pointers stay valid because the strings live in `argv` until
        // the new program takes over.
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    QThread::msleep(700);
    ::kill(hijo, SIGSEGV);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    // The core flag has meaning only for a process ended by a signal, so that is tested first. A
    // child that could not start the program exits with 127 and counts as no dump.
    return WIFSIGNALED(estado) && WCOREDUMP(estado);
}

TEST(ComandoInterfazPostgres, Regression_PasswordReachedACoreDump)
{
    QTemporaryDir carpeta;
    const QByteArray lugar = QFile::encodeName(carpeta.path());
    // A control run with a program that does nothing to prevent a dump. Only if this one leaves a
    // core does its absence in the next run say something about the command.
    if (!VolcoMemoria(lugar, {"/bin/sleep", "10"}))
        GTEST_SKIP() << "this machine dumps no core for any process";
    const TServidorMudo servidor;
    // Set in the test process because the child inherits its environment through fork and execv.
    // The silent server then keeps the command waiting, still alive when the signal comes.
    qputenv("ZELMOR_PASSWORD", "contrasena-de-prueba");
    const bool volco = VolcoMemoria(
        lugar, {Comando().toStdString(), "-f", "2026-01-01", "-t", "2026-01-31", "-c", "340",
                "--config", servidor.Ini(carpeta).toStdString(), "-o", "x.txt"});
    // Taken back before the check, so that the variable does not reach commands started by later
    // tests in the same process.
    qunsetenv("ZELMOR_PASSWORD");
    EXPECT_FALSE(volco) << "a process holding the password dumped its memory";
}

}  // namespace
