// SPDX-License-Identifier: Apache-2.0
#include "host/interfaz/OpcionesInterfaz.h"
#include "host/interfaz/ProgresoTerminal.h"

#include "suite/data/Interrupcion.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

// Checks how the command line of the run turns into options and a date range, and how the terminal
// progress draws itself and reacts to Ctrl-C. Option tests build an argument list and pass it
// either to LeerOpciones alone or through Leer, which follows it with LeerRango and a fixed
// current day, so results do not depend on when the tests run. The expected outcome is either
// filled options or a fragment of the error text. The signal tests work on the SIGINT handler and
// interruption flags of the whole process, so they set the starting state themselves and either
// restore the handler or run in a child process.
QStringList Args(std::initializer_list<const char*> a)
{
    // The program name takes the first place, as in argv, so the options under test begin at index
    // 1.
    QStringList r{QStringLiteral("zelmor-interfaz")};
    for (const char* s : a)
        r << QString::fromUtf8(s);
    return r;
}

// A day in January makes the previous month fall in another year: "anterior" must give December
// 2025.
const QDate Hoy(2026, 1, 15);

// The options and then the range, as the command reads them: the usage error, if any.
QString Leer(const QStringList& args, const TFormatSettings& settings, TOpcionesInterfaz* leidas = nullptr)
{
    // A failure here returns before the range is read and leaves leidas untouched, so callers must
    // check the error before using it.
    const TResultadoOpciones r = LeerOpciones(args);
    if (!r.Opciones)
        return r.Error;
    // A copy, because the result is const and LeerRango writes Desde and Hasta into the options it
    // receives.
    TOpcionesInterfaz o = *r.Opciones;
    const QString error = LeerRango(o, settings, Hoy);
    if (leidas)
        *leidas = o;
    return error;
}

TEST(LeerOpciones, TakesIsoAndRegionalDates)
{
    TOpcionesInterfaz o;
    // The two forms are mixed in one call: the ISO date is a leap day, and 31/12/2024 can only be
    // read day first.
    ASSERT_EQ(Leer(Args({"--from", "2024-02-29", "--to", "31/12/2024", "-o", "x.txt", "-c", "340",
                         "--quiet"}),
                   TFormatSettings::ColombianSpanish(), &o),
              QString());
    EXPECT_DOUBLE_EQ(o.Desde, EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(o.Hasta, EncodeDate(2024, 12, 31));
    EXPECT_EQ(o.Empresa, 340);
    EXPECT_TRUE(o.Silencioso);
}

// One regional date, read by the regional settings of the run, never by the machine's locale.
TEST(LeerOpciones, Regression_RegionalDateWasReadByTheLocaleOfTheRun)
{
    // Both numbers are at most 12, so the text is a valid date in either order and only the
    // settings decide: 01/12/2026 is 1 December in Colombian Spanish and 12 January in English.
    const auto args = Args({"-f", "01/12/2026", "-t", "11/12/2026", "-o", "x", "-c", "340"});
    TOpcionesInterfaz o;
    ASSERT_EQ(Leer(args, TFormatSettings::ColombianSpanish(), &o), QString());
    EXPECT_DOUBLE_EQ(o.Desde, EncodeDate(2026, 12, 1));
    EXPECT_DOUBLE_EQ(o.Hasta, EncodeDate(2026, 12, 11));
    ASSERT_EQ(Leer(args, TFormatSettings::English(), &o), QString());
    EXPECT_DOUBLE_EQ(o.Desde, EncodeDate(2026, 1, 12));
}

TEST(LeerOpciones, MonthTakesItsFirstAndLastDay)
{
    struct Caso { const char* name; const char* mes; TDateTime desde, hasta; };
    // The last day has to come from the calendar: 29 for February 2024, and 31 December without
    // stepping into the next year.
    const Caso casos[] = {
        {"february_of_a_leap_year", "2024-02", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
        {"december", "2026-12", EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 31)},
        {"previous_across_the_year", "anterior", EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31)},
    };
    for (const Caso& c : casos) {
        TOpcionesInterfaz o;
        ASSERT_EQ(Leer(Args({"--mes", c.mes, "-o", "x", "-c", "340"}), TFormatSettings::English(), &o),
                  QString()) << c.name;
        EXPECT_DOUBLE_EQ(o.Desde, c.desde) << c.name;
        EXPECT_DOUBLE_EQ(o.Hasta, c.hasta) << c.name;
    }
}

// The error member is a fragment the message must contain, not the whole message. The args member
// only refers to the array behind its braces, so cases must live in a static table such as kUsos;
// the copies ValuesIn makes still point there.
struct UsoCase {
    const char* name;
    std::initializer_list<const char*> args;
    const char* error;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of UsoCase; without
// it a failure would print the raw bytes of the case.
void PrintTo(const UsoCase& c, std::ostream* os) { *os << c.name; }

class LeerOpcionesUso : public testing::TestWithParam<UsoCase> {};

TEST_P(LeerOpcionesUso, ReportsBadUsage)
{
    // English settings put the month first, so in "1/31/2026abc" the part before the letters is a
    // valid date and only the trailing text can be the reason to refuse it.
    const QString error = Leer(Args(GetParam().args), TFormatSettings::English());
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
}

// The company numbers surround the signed 16-bit range: 32768 and -32769 lie one step outside it,
// and 65876 would become 340 if cut to 16 bits (65876 - 65536), a plausible but different company.
const UsoCase kUsos[] = {
    {"missing_output", {"--from", "2026-01-01", "--to", "2026-01-31", "-c", "340"}, "--output"},
    {"not_a_date", {"--from", "2026-02-30", "--to", "2026-01-31", "-o", "x", "-c", "1"}, "2026-02-30"},
    {"company_not_a_number", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "3a"}, "3a"},
    {"stray_argument", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "extra"}, "extra"},
    {"unknown_option", {"--password", "s3cr3t"}, "password"},
    {"Regression_DateWithTrailingLetter", {"--from", "2026-01-01x", "--to", "2026-01-31", "-o", "x", "-c", "1"}, "2026-01-01x"},
    {"Regression_DateWithTimeOfDay", {"--from", "2026-01-01", "--to", "2026-01-31 23:59", "-o", "x", "-c", "1"}, "23:59"},
    {"Regression_RegionalDateWithTrailingText", {"--from", "1/31/2026abc", "--to", "2026-01-31", "-o", "x", "-c", "1"}, "abc"},
    {"Regression_OptionTwiceTookTheLast", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "--company", "2"}, "--company"},
    {"Regression_FlagTwice", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "-q", "--quiet"}, "--quiet"},
    {"Regression_Company65876", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "65876"}, "65876"},
    {"Regression_Company32768", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "32768"}, "32768"},
    {"Regression_CompanyMinus32769", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "-32769"}, "-32769"},
    {"month_with_from", {"--mes", "2026-01", "--from", "2026-01-01", "-o", "x", "-c", "1"}, "--mes va sin"},
    {"month_not_a_month", {"--mes", "2026-13", "-o", "x", "-c", "1"}, "2026-13"},
    {"month_in_words", {"--mes", "enero", "-o", "x", "-c", "1"}, "«anterior»"},
    {"server_without_host", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "--server", " "}, "host[:puerto]"},
    {"server_and_database", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "--server", "h", "--database", "d.sqlite"}, "--database"},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Usage, LeerOpcionesUso, testing::ValuesIn(kUsos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeerOpciones, ServerAndUserGoToTheSession)
{
    const auto r = LeerOpciones(Args({"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x",
                                      "-c", "340", "--server", "nomina:7443", "--user", "ana"}));
    // ASSERT leaves the test here on failure, which keeps the lines below from dereferencing an
    // empty optional.
    ASSERT_TRUE(r.Opciones) << r.Error.toStdString();
    EXPECT_EQ(r.Opciones->Servidor, "nomina:7443");
    EXPECT_EQ(r.Opciones->Usuario, "ana");
}

TEST(LeerOpciones, CompanyLimitsOf16BitsAreAccepted)
{
    // Both ends of the signed 16-bit range; the lower one also shows that a value starting with a
    // dash is taken as the value of -c and not as another option.
    for (const char* codigo : {"-32768", "32767"}) {
        const auto r = LeerOpciones(Args({"-o", "x", "--mes", "2026-01", "-c", codigo}));
        ASSERT_TRUE(r.Opciones) << r.Error.toStdString();
        EXPECT_EQ(r.Opciones->Empresa, QString::fromLatin1(codigo).toInt());
    }
}

TEST(LeerOpciones, HelpIsInSpanishAndNamesTheExitCodes)
{
    const auto r = LeerOpciones(Args({"--help"}));
    // Joins the wrapped lines with single spaces, so a phrase is found wherever the help breaks
    // it. The width check below needs the original line breaks and uses r.Ayuda.
    const QString ayuda = r.Ayuda.simplified();
    EXPECT_TRUE(ayuda.contains(QStringLiteral("3 no hay movimientos en el rango")));
    EXPECT_TRUE(ayuda.contains(QStringLiteral("130 detenido")));
    EXPECT_TRUE(r.Ayuda.contains(QStringLiteral("Muestra esta ayuda.")));
    for (const QString& linea : r.Ayuda.split(QLatin1Char('\n')))
        EXPECT_LE(linea.size(), 80) << linea.toStdString();
}

// SIGINT stays as the caller left it when ignored; otherwise it stops the run and, while the
// grouped query runs, also asks the running statement to end.
TEST(TProgresoTerminal, Regression_CtrlCDuringTheQueryKilledTheProgram)
{
    struct sigaction antes {};
    // Kept to put the caller's handler back at the end, since later tests share this process.
    sigaction(SIGINT, nullptr, &antes);
    // A caller may start the program with SIGINT ignored; InstalarCtrlC must then return false and
    // leave SIG_IGN in place.
    std::signal(SIGINT, SIG_IGN);
    EXPECT_FALSE(TProgresoTerminal::InstalarCtrlC());
    struct sigaction ahora {};
    sigaction(SIGINT, nullptr, &ahora);
    EXPECT_EQ(ahora.sa_handler, SIG_IGN);

    std::signal(SIGINT, SIG_DFL);
    ASSERT_TRUE(TProgresoTerminal::InstalarCtrlC());
    // Clears any earlier request, so a true Solicitada below can only come from the signal raised
    // here.
    Interrupcion::Reiniciar();
    TProgresoTerminal::InterrumpirConsultas(true);
    // raise returns after the handler has run in this thread, so the checks can follow without
    // waiting.
    std::raise(SIGINT);
    EXPECT_TRUE(Interrupcion::Solicitada());
    EXPECT_TRUE(TProgresoTerminal::CtrlCPulsado());
    // Created after the signal and still told to stop: the Ctrl-C state belongs to the process,
    // not to one progress object.
    TProgresoTerminal progreso(stderr, false);
    EXPECT_FALSE(progreso.ContinuarProceso());
    TProgresoTerminal::InterrumpirConsultas(false);
    Interrupcion::Reiniciar();
    sigaction(SIGINT, &antes, nullptr);
}

// A statement that never returns (a server that stopped answering) ignores any stop request:
// the second Ctrl-C ends the process at once, whatever it is waiting for.
TEST(TProgresoTerminal, Regression_SecondCtrlCCouldNotEndAStalledLookup)
{
    // This style starts the test program again for the child, so the Ctrl-C state left by other
    // tests is not inherited and the first raise counts as the first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first signal only records the request; the second must write the message to stderr and
    // exit with 130, that is 128 plus SIGINT (2). If it returned instead, the child would end with
    // code 0 and the test would fail.
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_DFL);
            TProgresoTerminal::InstalarCtrlC();
            TProgresoTerminal::InterrumpirConsultas(false);
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(0);   // not reached
        },
        testing::ExitedWithCode(130), "segundo Ctrl-C");
}

TEST(LeerOpciones, HelpNeedsNothingElse)
{
    const auto r = LeerOpciones(Args({"--help"}));
    ASSERT_TRUE(r.Opciones);
    EXPECT_TRUE(r.Opciones->Ayuda);
    EXPECT_TRUE(r.Ayuda.contains(QStringLiteral("--from")));
}

TEST(TProgresoTerminal, LineShowsDoneOfTotalRateAndTimeLeft)
{
    // 500 rows in 2000 ms give 250 per second, so the other 500 need 2 seconds; half of the 10 bar
    // cells are filled.
    EXPECT_EQ(TProgresoTerminal::Linea(500, 1000, 2000, 10),
              QStringLiteral("[#####.....] 500/1000 filas  250 filas/s  faltan 0:02"));
    // With a total of zero the bar is full and the rate and time left are omitted, as there is
    // nothing to divide by.
    EXPECT_EQ(TProgresoTerminal::Linea(0, 0, 0, 4), QStringLiteral("[####] 0/0 filas"));
}

TEST(TProgresoTerminal, Regression_LineWiderThanTheTerminalWrapped)
{
    struct Caso { const char* name; int columnas; const char* linea; };
    // The text around the bar takes 43 characters and the line may use one column less than the
    // terminal. At 60 columns that leaves 59 - 43 = 16 cells, at 120 the bar stops at 30, and at
    // 40 the bar is empty and the text is cut to 39.
    const Caso casos[] = {
        {"wide", 120, "[###############...............] 500/1000 filas  250 filas/s  faltan 0:02"},
        {"narrow_bar", 60, "[########........] 500/1000 filas  250 filas/s  faltan 0:02"},
        {"no_room_for_the_bar", 40, "[] 500/1000 filas  250 filas/s  faltan "},
    };
    for (const Caso& c : casos) {
        const QString linea = TProgresoTerminal::LineaAjustada(500, 1000, 2000, c.columnas);
        EXPECT_EQ(linea, QString::fromUtf8(c.linea)) << c.name;
        // Strictly less, because filling the last column makes some terminals wrap.
        EXPECT_LT(linea.size(), c.columnas) << c.name;
    }
}

TEST(TProgresoTerminal, Regression_DumbTerminalGotEscapeCodes)
{
    for (const bool sinEscapes : {true, false}) {
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        {
            // The inner block destroys the progress object before the file is read back, so
            // whatever it writes until then is included.
            TProgresoTerminal progreso(f, true, TTerminal{60, sinEscapes});
            progreso.Inicializar(2, true);
            progreso.EmpleadoActualTerminado();
            progreso.EmpleadoActualTerminado();
            progreso.UltimoError(QStringLiteral("un error"));
            progreso.Finalizar();
        }
        std::rewind(f);
        char bytes[4096] = {};
        const std::size_t n = std::fread(bytes, 1, sizeof bytes - 1, f);
        std::fclose(f);
        const QByteArray salida(bytes, qsizetype(n));
        EXPECT_TRUE(salida.contains("2/2 filas")) << salida.toStdString();
        EXPECT_TRUE(salida.contains("un error\n")) << salida.toStdString();
        // Checks both directions: the escape byte must be absent when sinEscapes is set and
        // present when it is not.
        EXPECT_EQ(salida.contains('\033'), !sinEscapes) << salida.toStdString();
    }
}

}  // namespace
