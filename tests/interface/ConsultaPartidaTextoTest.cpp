// SPDX-License-Identifier: Apache-2.0
// The split of the grouped query recognises the text the interface builds, with the company
// condition that PrepararQryNmIbrax puts in the movement query.
#include "appserver/ConsultaPartida.h"
#include "interface/DNmIbrax.h"
#include "interface/GeneradorInterfaz.h"
#include "interface/ReglasInterfaz.h"

#include <gtest/gtest.h>

TEST(ConsultaPartidaTexto, RecognisesTheInterfacesGroupedText)
{
    TDtmNmIbrax dtm;
    PrepararQryNmIbrax(*dtm.QryNmIbrax, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31), 340);
    const QString texto =
        interfaz::TextoAgrupado(interfaz::ExtraerFiltro(dtm.QryNmIbrax->CommandText()));
    ASSERT_TRUE(texto.contains(QLatin1String("COD_EMPR")));
    EXPECT_TRUE(ConsultaPartida::EsAgrupado(texto, dtm.QryNmIbrax->Params()));
}
