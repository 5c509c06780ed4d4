// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/MensajeUsuario.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how MensajeUsuario turns a technical error text into what the user reads. Texts from the
// database side become a fixed message and keep the original as detail, while a text already meant
// for the user comes back as it is. One parameterised test compares both parts for each case.
struct MensajeCase {
    const char* nombre;
    QString tecnico;
    QString texto;
    // True when the whole technical text is expected in Detalle; false when Detalle must be empty
    // because Texto already says everything.
    bool conDetalle;
};

class MensajeUsuarioTest : public testing::TestWithParam<MensajeCase> {};

TEST_P(MensajeUsuarioTest, PlainSpanishWithTheTechnicalTextAsDetail)
{
    const MensajeCase& c = GetParam();
    const TMensajeUsuario m = MensajeUsuario(c.tecnico);
    EXPECT_EQ(m.Texto, c.texto);
    EXPECT_EQ(m.Detalle, c.conDetalle ? c.tecnico : QString());
}

// SqliteBloqueada and NombresInternos begin with the same internal prefix, yet the first gets its
// own message: a known cause must win over the general SMsgErrorBase.
INSTANTIATE_TEST_SUITE_P(
    Casos, MensajeUsuarioTest,
    testing::Values(
        MensajeCase{"SqliteBloqueada", "ZNmIbrax.ZNmIbraxDmr.DtsPNmIbrax: database is locked",
                    SMsgBaseOcupada, true},
        MensajeCase{"PostgresBloqueo", "QPSQL: ERROR:  canceling statement due to lock timeout",
                    SMsgBaseOcupada, true},
        MensajeCase{"ServidorNoResponde",
                    "QPSQL: Unable to connect: could not connect to server: Connection refused",
                    SMsgSinServidor, true},
        MensajeCase{"ClaveRechazada",
                    "QPSQL: connection to server at \"db\" failed: FATAL:  password "
                    "authentication failed for user \"nomina\"",
                    SMsgAccesoNegado, true},
        MensajeCase{"ArchivoDeBase", "QSQLITE: unable to open database file", SMsgBaseNoAbre, true},
        MensajeCase{"NombresInternos", "ZNmIbrax.ZNmIbraxDmr.DtsPNmIbrax: no such column: XYZ",
                    SMsgErrorBase, true},
        MensajeCase{"DelSistema", "Debe seleccionar registros para procesar...",
                    "Debe seleccionar registros para procesar...", false},
        MensajeCase{"FechaDeLaPlataforma", "'13/45/2026' no es una fecha válida",
                    "'13/45/2026' no es una fecha válida", false}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
