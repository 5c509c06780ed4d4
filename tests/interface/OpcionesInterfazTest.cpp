#include "host/interfaz/OpcionesInterfaz.h"
#include "host/interfaz/ProgresoTerminal.h"

#include "suite/data/Interrupcion.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList Args(std::initializer_list<const char*> a)
{
    QStringList r{QStringLiteral("zelmor-interfaz")};
    for (const char* s : a)
        r << QString::fromUtf8(s);
    return r;
}

TEST(LeerOpciones, TakesIsoAndRegionalDates)
{
    const auto r = LeerOpciones(Args({"--from", "2024-02-29", "--to", "31/12/2024", "-o", "x.txt",
                                      "-c", "340", "--quiet"}),
                                TFormatSettings::ColombianSpanish());
    ASSERT_TRUE(r.Opciones) << r.Error.toStdString();
    EXPECT_DOUBLE_EQ(r.Opciones->Desde, EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(r.Opciones->Hasta, EncodeDate(2024, 12, 31));
    EXPECT_EQ(r.Opciones->Empresa, 340);
    EXPECT_TRUE(r.Opciones->Silencioso);
}

struct UsoCase {
    const char* name;
    std::initializer_list<const char*> args;
    const char* error;
};

void PrintTo(const UsoCase& c, std::ostream* os) { *os << c.name; }

class LeerOpcionesUso : public testing::TestWithParam<UsoCase> {};

TEST_P(LeerOpcionesUso, ReportsBadUsage)
{
    const auto r = LeerOpciones(Args(GetParam().args), TFormatSettings::English());
    EXPECT_FALSE(r.Opciones);
    EXPECT_TRUE(r.Error.contains(QLatin1String(GetParam().error))) << r.Error.toStdString();
}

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
    {"server_without_host", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "--server", " "}, "host[:puerto]"},
    {"server_and_database", {"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x", "-c", "1", "--server", "h", "--database", "d.sqlite"}, "--database"},
};

INSTANTIATE_TEST_SUITE_P(Usage, LeerOpcionesUso, testing::ValuesIn(kUsos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeerOpciones, ServerAndUserGoToTheSession)
{
    const auto r = LeerOpciones(Args({"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x",
                                      "-c", "340", "--server", "nomina:7443", "--user", "ana"}));
    ASSERT_TRUE(r.Opciones) << r.Error.toStdString();
    EXPECT_EQ(r.Opciones->Servidor, "nomina:7443");
    EXPECT_EQ(r.Opciones->Usuario, "ana");
}

TEST(LeerOpciones, CompanyLimitsOf16BitsAreAccepted)
{
    for (const char* codigo : {"-32768", "32767"}) {
        const auto r = LeerOpciones(Args({"--from", "2026-01-01", "--to", "2026-01-31", "-o", "x",
                                          "-c", codigo}));
        ASSERT_TRUE(r.Opciones) << r.Error.toStdString();
        EXPECT_EQ(r.Opciones->Empresa, QString::fromLatin1(codigo).toInt());
    }
}

TEST(LeerOpciones, HelpIsInSpanishAndNamesTheExitCodes)
{
    const auto r = LeerOpciones(Args({"--help"}));
    EXPECT_TRUE(r.Ayuda.contains(QStringLiteral("3 no hay movimientos en el rango")));
    EXPECT_TRUE(r.Ayuda.contains(QStringLiteral("130 detenido")));
    EXPECT_TRUE(r.Ayuda.contains(QStringLiteral("Muestra esta ayuda.")));
}

// SIGINT stays as the caller left it when ignored; otherwise it stops the run and, while the
// grouped query runs, also asks the running statement to end.
TEST(TProgresoTerminal, Regression_CtrlCDuringTheQueryKilledTheProgram)
{
    struct sigaction antes {};
    sigaction(SIGINT, nullptr, &antes);
    std::signal(SIGINT, SIG_IGN);
    EXPECT_FALSE(TProgresoTerminal::InstalarCtrlC());
    struct sigaction ahora {};
    sigaction(SIGINT, nullptr, &ahora);
    EXPECT_EQ(ahora.sa_handler, SIG_IGN);

    std::signal(SIGINT, SIG_DFL);
    ASSERT_TRUE(TProgresoTerminal::InstalarCtrlC());
    Interrupcion::Reiniciar();
    TProgresoTerminal::InterrumpirConsultas(true);
    std::raise(SIGINT);
    EXPECT_TRUE(Interrupcion::Solicitada());
    EXPECT_TRUE(TProgresoTerminal::CtrlCPulsado());
    TProgresoTerminal progreso(stderr, false);
    EXPECT_FALSE(progreso.ContinuarProceso());
    TProgresoTerminal::InterrumpirConsultas(false);
    Interrupcion::Reiniciar();
    sigaction(SIGINT, &antes, nullptr);
}

TEST(TProgresoTerminal, Regression_SecondCtrlCCouldNotEndAStalledLookup)
{
    struct sigaction antes {};
    sigaction(SIGINT, nullptr, &antes);
    std::signal(SIGINT, SIG_DFL);
    ASSERT_TRUE(TProgresoTerminal::InstalarCtrlC());
    TProgresoTerminal::InterrumpirConsultas(false);
    Interrupcion::Reiniciar();
    std::raise(SIGINT);
    std::raise(SIGINT);
    EXPECT_TRUE(Interrupcion::Solicitada());
    Interrupcion::Reiniciar();
    sigaction(SIGINT, &antes, nullptr);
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
    EXPECT_EQ(TProgresoTerminal::Linea(500, 1000, 2000, 10),
              QStringLiteral("[#####.....] 500/1000 filas  250 filas/s  faltan 0:02"));
    EXPECT_EQ(TProgresoTerminal::Linea(0, 0, 0, 4), QStringLiteral("[####] 0/0 filas"));
}

}  // namespace
