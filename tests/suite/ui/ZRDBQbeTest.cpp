// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "platform/Exceptions.h"

#include "suite/data/DataSet.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/ZRDBQbe.h"

#include <QPushButton>
#include <QTest>

namespace {

// Checks the query panel against a client dataset: the query button calls the setup event and then
// opens the dataset, and the clear button closes it. Rows builds records numbered from 1;
// SetRecords hands them over, but an open dataset shows them only after it is opened again. Errors
// from a button click land in the recording message box, while a direct call to Consultar throws
// them.
TRecordSet Rows(int count)
{
    TRecordSet rows;
    rows.AddColumn({QStringLiteral("COD_CONC"), ftInteger, 0});
    for (int i = 0; i < count; ++i) {
        rows.AppendInteger(0, i + 1);
        rows.EndRow();
    }
    return rows;
}

class ZRDBQbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        dataset.SetName(QStringLiteral("QryNmIbrax"));
        dataset.SetRecords(Rows(3));
        panel.setObjectName(QStringLiteral("ZRDBQbe1"));
        panel.SetDataset(&dataset);
        panel.show();
    }

    std::shared_ptr<TRecordingMessageBox> messages = std::make_shared<TRecordingMessageBox>();
    TMessageBoxScope scope{messages};
    // Declared before panel, so the panel that refers to it is destroyed first.
    TClientDataSet dataset;
    TZRDBQbe panel;
};

TEST_F(ZRDBQbeTest, SetupEventComesBeforeTheOpen)
{
    QStringList events;
    // Parameters are filled in during this event, so it must find the dataset still closed.
    panel.OnSetupParametros = [&](QObject* sender) {
        EXPECT_EQ(sender, &panel);
        events << (dataset.Active() ? "setup-open" : "setup-closed");
    };
    dataset.AfterOpen = [&](TDataSet*) { events << "opened"; };
    QTest::mouseClick(panel.BotonConsultar(), Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{"setup-closed", "opened"}));
    EXPECT_EQ(dataset.RecordCount(), 3);
    EXPECT_TRUE(messages->Errors.isEmpty());
}

TEST_F(ZRDBQbeTest, QueryAgainReopensWithTheNewParameters)
{
    int opens = 0;
    dataset.AfterOpen = [&](TDataSet*) { ++opens; };
    panel.Consultar();
    // The dataset is still open with three rows here, so the second call has to reopen it to reach
    // five.
    dataset.SetRecords(Rows(5));
    panel.Consultar();
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(dataset.RecordCount(), 5);
}

TEST_F(ZRDBQbeTest, SetupFailureKeepsTheOldResultAndShowsTheMessage)
{
    panel.Consultar();
    // These seven rows wait for the next open. A count that stays at three shows that the failing
    // setup left the open result alone.
    dataset.SetRecords(Rows(7));
    panel.OnSetupParametros = [](QObject*) {
        throw EConvertError(QStringLiteral("'31/02/2024' no es una fecha válida"));
    };
    QTest::mouseClick(panel.BotonConsultar(), Qt::LeftButton);
    EXPECT_EQ(messages->Errors, QStringList{QStringLiteral("'31/02/2024' no es una fecha válida")});
    ASSERT_TRUE(dataset.Active());
    EXPECT_EQ(dataset.RecordCount(), 3);
}

TEST_F(ZRDBQbeTest, ClearClosesTheDataset)
{
    panel.Consultar();
    QTest::mouseClick(panel.BotonLimpiar(), Qt::LeftButton);
    EXPECT_FALSE(dataset.Active());
}

TEST_F(ZRDBQbeTest, WithoutADatasetTheCommandIsRefused)
{
    TZRDBQbe lonely;
    lonely.setObjectName(QStringLiteral("ZRDBQbe2"));
    // This error goes to the caller and adds no message, so the single message counted below comes
    // from the click.
    EXPECT_THROW(lonely.Consultar(), EDatabaseError);
    lonely.show();
    QTest::mouseClick(lonely.BotonConsultar(), Qt::LeftButton);
    EXPECT_EQ(messages->Errors.size(), 1);
}

} // namespace
