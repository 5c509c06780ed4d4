// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "suite/ui/SaveDialog.h"

#include <QFileDialog>

#include <ostream>

namespace {

// Checks saving in three layers: the platform's filter string put in Qt's form, the handling of
// the chosen name in Execute, and the options of the real Qt dialog. No window opens, because the
// fixture installs a scripted file dialog that returns Answer as the user's choice and notes the
// filter and path it was given.
struct FilterCase {
    const char* name;
    // Descriptions and patterns alternate, split by '|', with ';' between patterns. In Qt's form
    // entries are split by ';;' and patterns by spaces.
    const char* platform;
    const char* qt;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveDialogFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(SaveDialogFilter, PlatformFilterInQtForm)
{
    EXPECT_EQ(TSaveDialog::QtFilter(QString::fromUtf8(GetParam().platform)),
              QString::fromUtf8(GetParam().qt));
}

// A description that already shows its pattern must not get it twice, while "Texto" gains "
// (*.txt)".
INSTANTIATE_TEST_SUITE_P(
    Filters, SaveDialogFilter,
    testing::Values(
        FilterCase{"DescriptionNamesPattern", "Archivos de Texto (*.txt)|*.txt", "Archivos de Texto (*.txt)"},
        FilterCase{"DescriptionWithoutPattern", "Texto|*.txt", "Texto (*.txt)"},
        FilterCase{"TwoEntries", "Texto|*.txt|Todos|*.*", "Texto (*.txt);;Todos (*.*)"},
        FilterCase{"SeveralPatterns", "Datos|*.csv;*.txt", "Datos (*.csv *.txt)"},
        FilterCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class SaveDialogTest : public testing::Test {
protected:
    void SetUp() override { previous = SetFileDialog(answers); }
    // The installed dialog is shared by the process; left in place, this script would answer for
    // later tests.
    void TearDown() override { SetFileDialog(previous); }

    std::shared_ptr<TScriptedFileDialog> answers = std::make_shared<TScriptedFileDialog>();
    std::shared_ptr<IFileDialog> previous;
    TSaveDialog dialog;
};

TEST_F(SaveDialogTest, ChosenNameWithoutSuffixGetsTheDefaultExtension)
{
    // The extension brings its own dot here, and the result must still have just one.
    dialog.DefaultExt = QStringLiteral(".txt");
    dialog.Filter = QStringLiteral("Archivos de Texto (*.txt)|*.txt");
    answers->Answer = QStringLiteral("/tmp/interfaz");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/interfaz.txt"));
    EXPECT_EQ(answers->LastFilter, QStringLiteral("Archivos de Texto (*.txt)"));
}

TEST_F(SaveDialogTest, ChosenSuffixIsKept)
{
    dialog.DefaultExt = QStringLiteral("txt");
    // The suffix differs from DefaultExt and still wins, as the default is only for names that
    // have none.
    answers->Answer = QStringLiteral("/tmp/interfaz.dat");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/interfaz.dat"));
}

TEST_F(SaveDialogTest, CancelKeepsTheOldName)
{
    dialog.FileName = QStringLiteral("previo.txt");
    dialog.InitialDir = QStringLiteral("/srv/interfaces");
    // Answer is left unset, which counts as the user cancelling.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("previo.txt"));
    EXPECT_EQ(answers->LastInitialPath, QStringLiteral("/srv/interfaces/previo.txt"));
}

} // namespace

namespace {

TEST(NewQtSaveDialog, ReplacesAnExistingFileWithoutAsking)
{
    // The dialog is built and inspected but never executed, so nothing blocks the test.
    const std::unique_ptr<QFileDialog> dialog =
        NewQtSaveDialog(nullptr, QString(), QString(), QStringLiteral("Archivos de Texto (*.txt)"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

}  // namespace
