#include "BaseFixture.h"

#include "../suite/ui/QtTestApp.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ZRDBQbe.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The selection form on the fixture database, with its dialogs answered by the test.
class UNmIbraxTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QStringList parametros = {QStringLiteral("DriverID=SQLite"),
                                        QStringLiteral("DATABASE=") + CrearBaseSqlite(dir)};
        TAppServerProtocols::Register(QStringLiteral("PRUEBA"),
                                      [parametros](const TServerSession&, const QString&) {
                                          return ServidorLocal(parametros);
                                      });
        gStProtocolo = QStringLiteral("PRUEBA");
        Application.SetTag(340);
        dialogo = std::make_shared<TScriptedFileDialog>();
        anterior = SetFileDialog(dialogo);
        dtm = std::make_unique<TDtmNmIbrax>();
        form = std::make_unique<TFrmNmIbrax>(nullptr, dtm.get());
    }
    void TearDown() override
    {
        form.reset();
        dtm.reset();
        SetFileDialog(anterior);
        TAppServerProtocols::Unregister(QStringLiteral("PRUEBA"));
        gStProtocolo.clear();
        Application.SetTag(0);
    }

    void ConsultarEnero()
    {
        form->EdtFecInic->setText(DateToStr(EncodeDate(2026, 1, 1)));
        form->EdtFecFina->setText(DateToStr(EncodeDate(2026, 1, 31)));
        form->ZRDBQbe1->Consultar();
    }

    QTemporaryDir dir;
    std::shared_ptr<TRecordingMessageBox> mensajes = std::make_shared<TRecordingMessageBox>();
    TMessageBoxScope scope{mensajes};
    std::shared_ptr<TScriptedFileDialog> dialogo;
    std::shared_ptr<IFileDialog> anterior;
    std::unique_ptr<TDtmNmIbrax> dtm;
    std::unique_ptr<TFrmNmIbrax> form;
};

TEST(EdtFecInicKeyPress, LetsThroughDigitsSlashAndEditingKeysOnly)
{
    for (const char c : {'0', '5', '9', '/', '\a', '\b', '\t', '\r'})
        EXPECT_TRUE(TFrmNmIbrax::EdtFecInicKeyPress(QLatin1Char(c))) << int(c);
    for (const char c : {'a', 'Z', ' ', '-', '.', ',', '\x16'})
        EXPECT_FALSE(TFrmNmIbrax::EdtFecInicKeyPress(QLatin1Char(c))) << int(c);
    EXPECT_FALSE(TFrmNmIbrax::EdtFecInicKeyPress(QChar(0x00F1)));   // ñ
}

TEST_F(UNmIbraxTest, CreationFillsBothDatesWithTodayAndAnEmptyCount)
{
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("GESTIÓN Y ADMÓN. DE REC. HUMANOS - Nómina - Interfaz Contable Vendralita"));
    EXPECT_EQ(form->EdtFecInic->text(), DateToStr(Date()));
    EXPECT_EQ(form->EdtFecFina->text(), DateToStr(Date()));
    EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 0"));
    EXPECT_EQ(gStNombProg, QStringLiteral("ZNmIbrax"));
}

TEST_F(UNmIbraxTest, TypedLettersNeverReachTheDateEdit)
{
    form->EdtFecInic->clear();
    QTest::keyClicks(form->EdtFecInic, QStringLiteral("1a/ 2-.6"));
    EXPECT_EQ(form->EdtFecInic->text(), QStringLiteral("1/26"));
}

TEST_F(UNmIbraxTest, QueryShowsTheRowsOfTheRangeAndTheirCount)
{
    ConsultarEnero();
    EXPECT_EQ(dtm->QryNmIbrax->RecordCount(), 11);
    EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 11"));
    form->ZRDBQbe1->Limpiar();
    EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 0"));
}

TEST_F(UNmIbraxTest, QueryWithEmptyEditsUsesToday)
{
    form->EdtFecInic->clear();
    form->EdtFecFina->clear();
    form->ZRDBQbe1->Consultar();
    EXPECT_EQ(form->EdtFecInic->text(), DateToStr(Date()));
    EXPECT_EQ(form->EdtFecFina->text(), DateToStr(Date()));
    EXPECT_TRUE(dtm->QryNmIbrax->Active());
}

TEST_F(UNmIbraxTest, AcceptChecksRowsThenEachDate)
{
    EXPECT_THROW(form->BitBtnAceptaClick(), Exception);
    try {
        form->BitBtnAceptaClick();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SMsgSinRegistros);
    }
    ConsultarEnero();
    for (auto [edit, mensaje] : {std::pair{form->EdtFecInic, SMsgFechaInicial},
                                 std::pair{form->EdtFecFina, SMsgFechaFinal}}) {
        const QString antes = edit->text();
        edit->setText(QStringLiteral("31/31/2026"));
        try {
            form->BitBtnAceptaClick();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), mensaje);
        }
        edit->setText(antes);
    }
    EXPECT_EQ(dialogo->Calls, 0);
}

TEST_F(UNmIbraxTest, CancelledSaveDialogWritesNothingAndSaysNothing)
{
    ConsultarEnero();
    dialogo->Answer.reset();
    form->BitBtnAceptaClick();
    EXPECT_EQ(dialogo->Calls, 1);
    EXPECT_EQ(dialogo->LastFilter, QStringLiteral("Archivos de Texto (*.txt)"));
    EXPECT_TRUE(mensajes->Informations.isEmpty());
    EXPECT_TRUE(mensajes->Warnings.isEmpty());
}

TEST_F(UNmIbraxTest, AcceptWritesTheFileAndSaysHowManyRowsWereLeftOut)
{
    ConsultarEnero();
    const QString archivo = dir.filePath(QStringLiteral("salida"));
    dialogo->Answer = archivo;
    form->BitBtnAceptaClick();
    QFile f(archivo + QStringLiteral(".txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), 9);
    ASSERT_EQ(mensajes->Warnings.size(), 1);
    EXPECT_TRUE(mensajes->Warnings[0].contains(QStringLiteral("1 registro")));
}

}  // namespace
