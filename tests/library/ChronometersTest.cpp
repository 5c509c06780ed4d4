// SPDX-License-Identifier: Apache-2.0
#include "library/UGnLibre.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the chronometers of TDtmGnLibre and the interval text of TimeEllapsed. CronometroTest
// replaces the clock with one that Avanzar moves, so elapsed times need no waiting; the Reloj test
// goes back to the real clock, and the interval tests pass both moments in. TDateTime counts days,
// so a second is 1/86400 and multiplying a reading by 86400 gives seconds.
constexpr double UnSegundo = 1.0 / 86400;

// The chronometers read a fake clock that the test moves by hand; the real one comes back after.
// The table is process-wide: chronometer 3 is left unstarted by every test, for the test that
// reads a chronometer that was never started.
class CronometroTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads ahora_ again on each call and captures the fixture, so TearDown has to
        // put the former clock back before the fixture is destroyed.
        anterior_ = TDtmGnLibre::AsignarReloj([this] { return ahora_; });
    }
    void TearDown() override { TDtmGnLibre::AsignarReloj(anterior_); }

    void Avanzar(double dias) { ahora_ += dias; }

    TDateTime ahora_ = EncodeDate(2024, 5, 10) + EncodeTime(8, 30, 0, 0);

private:
    TDtmGnLibre::TFnReloj anterior_;
};

TEST_F(CronometroTest, IniciarDevuelveElMomentoYLeerElTiempoTranscurrido)
{
    EXPECT_EQ(TDtmGnLibre::Cronometro(2, QLatin1Char('I')), ahora_);
    const TDateTime inicio = ahora_;
    Avanzar(3 * UnSegundo);
    // Compared with the real difference, not with 3 * UnSegundo, because adding seconds to a day
    // number near 45000 rounds the sum.
    EXPECT_DOUBLE_EQ(TDtmGnLibre::GetTiempoCronometro(2), ahora_ - inicio);
    // Doubles near 45000 are about 7e-12 days apart, some 0.6 microseconds, so the rounding of one
    // addition fits within the tolerance.
    EXPECT_NEAR(TDtmGnLibre::Cronometro(2, QLatin1Char('R')) * 86400, 3.0, 1e-6);
}

TEST_F(CronometroTest, NuncaIniciadoLeeElMomentoActual)
{
    // An unstarted chronometer behaves as if its start were 0, so the elapsed time is the current
    // moment itself.
    EXPECT_EQ(TDtmGnLibre::GetTiempoCronometro(3), ahora_);
}

TEST_F(CronometroTest, ReiniciarVuelveACeroYLeerNoLoDetiene)
{
    TDtmGnLibre::IniciarCronometro(1);
    Avanzar(60 * UnSegundo);
    TDtmGnLibre::IniciarCronometro(1);
    // Exactly zero, since start and reading come from the same clock value; without the restart it
    // would be 60 seconds.
    EXPECT_EQ(TDtmGnLibre::GetTiempoCronometro(1), 0.0);
    Avanzar(UnSegundo);
    const TDateTime primera = TDtmGnLibre::GetTiempoCronometro(1);
    Avanzar(UnSegundo);
    // A larger second reading shows that the first one did not stop the chronometer.
    EXPECT_GT(TDtmGnLibre::GetTiempoCronometro(1), primera);
}

TEST_F(CronometroTest, CadaCronometroEsIndependiente)
{
    TDtmGnLibre::IniciarCronometro(4);
    Avanzar(10 * UnSegundo);
    TDtmGnLibre::IniciarCronometro(5);
    Avanzar(5 * UnSegundo);
    // Chronometer 4 ran through both advances, 10 + 5 seconds; starting chronometer 5 in between
    // did not touch it.
    EXPECT_NEAR(TDtmGnLibre::GetTiempoCronometro(4) * 86400, 15.0, 1e-6);
    EXPECT_NEAR(TDtmGnLibre::GetTiempoCronometro(5) * 86400, 5.0, 1e-6);
}

TEST_F(CronometroTest, AccionInvalidaLanzaYNoCambiaNada)
{
    TDtmGnLibre::IniciarCronometro(1);
    const TDateTime inicio = ahora_;
    Avanzar(UnSegundo);
    // The lower-case letters are included because the action is case-sensitive: only 'I' and 'R'
    // are accepted in these tests.
    for (char accion : {'i', 'r', 'X', ' '}) {
        try {
            TDtmGnLibre::Cronometro(1, QLatin1Char(accion));
            ADD_FAILURE() << "aceptó " << accion;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Accion inválida para la función Cronometro"));
        }
    }
    // Still one second after the start; had a refused 'i' restarted the chronometer, this would
    // read 0.
    EXPECT_DOUBLE_EQ(TDtmGnLibre::GetTiempoCronometro(1), ahora_ - inicio);
}

TEST_F(CronometroTest, NumeroFueraDeUnoACincoLanzaYNoCambiaNada)
{
    TDtmGnLibre::IniciarCronometro(5);
    const TDateTime inicio = ahora_;
    Avanzar(UnSegundo);
    // The valid range is 1 to 5: 0 and 6 lie just outside it, and 255 is the largest uint8_t.
    for (uint8_t numero : {uint8_t(0), uint8_t(6), uint8_t(255)}) {
        EXPECT_THROW(TDtmGnLibre::IniciarCronometro(numero), ERangeError) << int(numero);
        EXPECT_THROW(TDtmGnLibre::GetTiempoCronometro(numero), ERangeError) << int(numero);
    }
    EXPECT_DOUBLE_EQ(TDtmGnLibre::GetTiempoCronometro(5), ahora_ - inicio);
}

TEST(Reloj, RelojVacioDevuelveElReal)
{
    // An empty function selects the real clock. The former one is returned and goes back before
    // the checks.
    const TDtmGnLibre::TFnReloj anterior = TDtmGnLibre::AsignarReloj({});
    const TDateTime antes = Now();
    const TDateTime inicio = TDtmGnLibre::Cronometro(4, QLatin1Char('I'));
    const TDateTime despues = Now();
    TDtmGnLibre::AsignarReloj(anterior);
    EXPECT_LE(antes, inicio);
    EXPECT_LE(inicio, despues);
}

// --- TimeEllapsed -----------------------------------------------------------------------------

struct CasoIntervalo {
    // Becomes the test suffix, so it must be unique and contain no blanks.
    const char* nombre;
    double segundos;
    const char* esperado;
};

// Each part is cut toward zero and carries its own sign. For -90.5 seconds that gives -1M and
// -30S, with the half second dropped, not -2M and 29S. Days are not grouped further, so 400 days
// stay 400D.
const CasoIntervalo casosIntervalo[] = {
    {"DiaHorasMinutosSegundos", 86400 + 13 * 3600 + 2 * 60 + 3.5, "1D:13H:2M:3S."},
    {"CasiUnMinuto", 59.9, "0D:0H:0M:59S."},
    {"MomentosIguales", 0, "0D:0H:0M:0S."},
    {"NegativoCadaParteHaciaCero", -90.5, "0D:0H:-1M:-30S."},
    {"DiasNegativos", -(86400 + 2 * 3600), "-1D:-2H:0M:0S."},
    {"MuchosDias", 400 * 86400.0 + 1, "400D:0H:0M:1S."},
};

class TimeEllapsedTest : public testing::TestWithParam<CasoIntervalo> {};

TEST_P(TimeEllapsedTest, TextoDelIntervalo)
{
    // Starting at 22:00 on 31 January makes the longer intervals cross midnight and the end of the
    // month.
    const TDateTime inicio = EncodeDate(2024, 1, 31) + EncodeTime(22, 0, 0, 0);
    EXPECT_EQ(TDtmGnLibre::TimeEllapsed(inicio, inicio + GetParam().segundos * UnSegundo),
              QString::fromLatin1(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, TimeEllapsedTest, testing::ValuesIn(casosIntervalo),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Two date-times a whole number of seconds apart differ by a fraction of a millisecond less
// about half the time; truncating that showed three seconds as 2S.
TEST(TimeEllapsed, SegundosExactosNoPierdenUnSegundo)
{
    for (int i = 0; i < 200; ++i) {
        // Spreads 200 start times over slightly more than a day, in fractions that mostly have no
        // exact binary form, so the rounding of the difference varies.
        const TDateTime inicio = 45000 + i / 197.0;
        EXPECT_EQ(TDtmGnLibre::TimeEllapsed(inicio, inicio + 3 * UnSegundo),
                  QStringLiteral("0D:0H:0M:3S."))
            << i;
    }
}

}  // namespace
