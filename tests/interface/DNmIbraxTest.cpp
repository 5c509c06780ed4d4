// SPDX-License-Identifier: Apache-2.0
#include "interface/DNmIbrax.h"

#include <gtest/gtest.h>

namespace {

// Checks what the data module declares as soon as it is constructed, with no connection set and no
// query opened. A table of DataSetCase rows drives one parameterized test, which looks up each
// dataset by object name and compares its provider, text and parameters. The plain tests after it
// cover the data source's place in the module, the movement fields and the record-count caption.
// Each test builds its own TDtmNmIbrax, so nothing carries over from one to the next.
struct DataSetCase {
    const char* name;
    const char* provider;
    int lines;
    std::vector<const char*> params;
    // One type for all the parameters of the row; a dataset mixing types would need this to become
    // a list beside `params`.
    TFieldType paramType;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DataSetCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const DataSetCase& c, std::ostream* os) { *os << c.name; }

TRemoteDataSet* Find(TDtmNmIbrax& dtm, const QString& name)
{
    // Gives null both when the name is missing and when the child is of another class. Only direct
    // children count, so an object nested deeper does not pass for the module's own.
    return dtm.findChild<TRemoteDataSet*>(name, Qt::FindDirectChildrenOnly);
}

class DNmIbraxDataSets : public testing::TestWithParam<DataSetCase> {};

TEST_P(DNmIbraxDataSets, DeclareProviderTextAndTypedParameters)
{
    const DataSetCase& c = GetParam();
    TDtmNmIbrax dtm;
    TRemoteDataSet* ds = Find(dtm, QString::fromLatin1(c.name));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->ProviderName(), QString::fromLatin1(c.provider));
    EXPECT_EQ(ds->SQL().Count(), c.lines);
    EXPECT_EQ(ds->CommandText(), ds->SQL().Text());
    // The last line ends in CR LF too, not just the ones between; code that compares or cuts the
    // text by lines meets that final break.
    EXPECT_TRUE(ds->CommandText().endsWith(QStringLiteral("\r\n")));
    // An ASSERT, because the loop below indexes Params() by position and needs the counts to
    // agree. Order matters as well: P_COD_EMPR comes before the second code.
    ASSERT_EQ(ds->Params().Count(), int(c.params.size()));
    for (size_t i = 0; i < c.params.size(); ++i) {
        EXPECT_EQ(ds->Params()[int(i)].Name(), QString::fromLatin1(c.params[i]));
        EXPECT_EQ(ds->Params()[int(i)].DataType(), c.paramType);
    }
}

// The line counts are those of the design text, before PrepararQryNmIbrax touches it.
// QryNmIbraxAgru has no parameters, so its ftUnknown is not compared with anything.
const DataSetCase kDataSets[] = {
    {"QryNmIbrax", "DtsPNmIbrax", 7, {"P_FEC_INIC", "P_FEC_FINA"}, ftDateTime},
    {"QryNmConce", "DtsPNmConce", 4, {"P_COD_EMPR", "P_COD_CONC"}, ftSmallint},
    {"QryNmIbraxAgru", "DtsPNmIbraxAgru", 11, {}, ftUnknown},
    {"QryNmNcipr", "DtsPNmNcipr", 4, {"P_COD_EMPR", "P_COD_IPRO"}, ftSmallint},
    {"QryGnCcost", "DtsPGnCcost", 4, {"P_COD_EMPR", "P_COD_CCOS"}, ftSmallint},
    {"QryNmTnomi", "DtsPNmTnomi", 4, {"P_COD_EMPR", "P_COD_TNOM"}, ftSmallint},
};

// The dataset name becomes the end of the test name, as in
// Module/DNmIbraxDataSets.DeclareProviderTextAndTypedParameters/QryNmConce. Such names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Module, DNmIbraxDataSets, testing::ValuesIn(kDataSets),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression: DtsNmIbrax was the selection form's, so a caller looking for it by name on the
// data module did not find it.
TEST(DNmIbrax, RegressionDtsNmIbraxWasTheFormsNotTheModules)
{
    TDtmNmIbrax dtm;
    auto* dts = dtm.findChild<TDataSource*>(QStringLiteral("DtsNmIbrax"),
                                            Qt::FindDirectChildrenOnly);
    ASSERT_NE(dts, nullptr);
    EXPECT_EQ(dts, dtm.DtsNmIbrax);
    EXPECT_EQ(dts->DataSet(), dtm.QryNmIbrax);
    // In the module's declaration order: after the grouped query, before the lookups.
    QStringList nombres;
    // QObject lists its children in the order they were added, so the positions in `nombres` show
    // the order of construction; moving a member in the module can break the two checks below.
    for (QObject* hijo : dtm.children())
        nombres << hijo->objectName();
    EXPECT_EQ(nombres.indexOf(QStringLiteral("DtsNmIbrax")),
              nombres.indexOf(QStringLiteral("QryNmIbraxAgru")) + 1);
    EXPECT_EQ(nombres.indexOf(QStringLiteral("QryNmNcipr")),
              nombres.indexOf(QStringLiteral("DtsNmIbrax")) + 1);
}

TEST(DNmIbrax, MovementFieldsCarryTheirNamesSizesAndLabels)
{
    TDtmNmIbrax dtm;
    const TRemoteDataSet& q = *dtm.QryNmIbrax;
    ASSERT_EQ(q.FieldCount(), 13);
    const TField* tip = q.FieldByName(QStringLiteral("TIP_CONT"));
    // The field object is named after its dataset and column run together, QryNmIbrax + TIP_CONT,
    // while FieldByName takes the column alone.
    EXPECT_EQ(tip->Name(), QStringLiteral("QryNmIbraxTIP_CONT"));
    EXPECT_TRUE(tip->FixedChar());
    EXPECT_EQ(tip->DisplayLabel(), QStringLiteral("Tipo Documento"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CAM_RELA"))->DisplayLabel(),
              QStringLiteral("Clase de Nómina"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("OBS_ERVA"))->Size(), 250);
    // Index 1 is the second line of the text, and the blank at its end is part of what is
    // compared.
    EXPECT_EQ(q.SQL()[1], QStringLiteral("COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, "
                                         "NRO_DOCU, COD_CCOS, CAM_RELA "));
}

TEST(DNmIbrax, CountCaptionFollowsOpenAndClose)
{
    TDtmNmIbrax dtm;
    QStringList captions;
    dtm.MostrarNroRegistros = [&](const QString& c) { captions << c; };
    // The handlers are called directly, without opening anything, so both see zero rows; two equal
    // captions prove that each handler reports once.
    dtm.QryNmIbraxAfterOpen(dtm.QryNmIbrax);   // closed: zero rows
    dtm.QryNmIbraxAfterClose(dtm.QryNmIbrax);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Nro. de Registros: 0"),
                                     QStringLiteral("Nro. de Registros: 0")}));
}

}  // namespace
