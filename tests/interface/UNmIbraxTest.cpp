// SPDX-License-Identifier: Apache-2.0
#include "FormaPrueba.h"

#include "../suite/ui/QtTestApp.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "interface/SeleccionInterfaz.h"
#include "suite/ui/MensajeUsuario.h"
#include "suite/session/Application.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/DBGrid.h"
#include "suite/data/DataSource.h"
#include "suite/ui/EventGuard.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ServidorEnHilo.h"
#include "interface/GeneradorInterfaz.h"
#include "progress/UINFOP50.h"
#include "suite/data/Interrupcion.h"
#include "suite/ui/ZRDBQbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds the grouped query on the worker thread until the test has looked at the form (or the
// stop request arrives, which ends it as the engines' runners do).
std::atomic<bool> gSoltarAgrupado{true};
// Asks for the stop just as the grouped query returns, as a late click on the stop button does.
std::atomic<bool> gDetenerAlTerminar{false};
// The provider held: the grouped query's, or the movement query's for the tests of Consultar.
std::atomic<const char*> gProveedorRetenido{"DtsPNmIbraxAgru"};
// When set, the movement query fails with it (written before the query's thread starts).
QString gErrorMovimientos;

// A decorator that passes calls on to the real server and adds a failure, a hold or a late stop to
// GetRecords. The test steers it through the globals above; those that change while a query runs
// are atomic, because the test's thread writes them and the query's thread reads them.
class TServidorRetenido : public IAppServer {
public:
    explicit TServidorRetenido(std::shared_ptr<IAppServer> real) : real_(std::move(real)) {}
    TRecordSet GetRecords(const QString& proveedor, const QString& texto,
                          const TParams& parametros) override
    {
        // Checked before the hold and only for this provider, so the grouped query still answers
        // while an error text is set.
        if (proveedor == QLatin1String("DtsPNmIbrax") && !gErrorMovimientos.isEmpty())
            throw EDatabaseError(gErrorMovimientos);
        // Names are compared by content, so one provider at a time is held. With gSoltarAgrupado
        // true the loop below ends at its first check and the query passes straight through.
        if (proveedor == QLatin1String(gProveedorRetenido.load())) {
            QElapsedTimer reloj;
            reloj.start();
            // The hold ends on the release, on a stop request or after five seconds. The time
            // limit keeps a test whose release never comes from hanging; the query then goes on as
            // if it had been released.
            while (!gSoltarAgrupado && !Interrupcion::Solicitada() && reloj.elapsed() < 5000)
                QThread::msleep(1);
            // Thrown before the real server is asked, so a stopped query reads nothing. EAbort
            // carries no text, and the stop tests below expect no error message from it.
            if (Interrupcion::Solicitada())
                throw EAbort(QString());
            TRecordSet filas = real_->GetRecords(proveedor, texto, parametros);
            // The rows are still returned: the query itself has succeeded, and it is up to the
            // caller to notice the request before it writes.
            if (gDetenerAlTerminar) Interrupcion::Solicitar();
            return filas;
        }
        return real_->GetRecords(proveedor, texto, parametros);
    }
    int CallMethod(const QString& metodo, QVector<Variant>& args) override
    {
        return real_->CallMethod(metodo, args);
    }

private:
    // Shared ownership keeps the real server alive as long as this wrapper.
    std::shared_ptr<IAppServer> real_;
};

// The selection form on the fixture database, with its dialogs answered by the test.
class UNmIbraxTest : public testing::Test, protected TFormaPrueba {
protected:
    // Its grouped query held until the test lets it go.
    UNmIbraxTest()
        : TFormaPrueba([](std::shared_ptr<IAppServer> real) {
              return std::make_shared<TServidorRetenido>(std::move(real));
          })
    {
    }

    // The globals outlive a test, so they are put back before the form exists. Otherwise a hold or
    // an error text left by one test would reach the queries of the next.
    void SetUp() override
    {
        gSoltarAgrupado = true;
        gProveedorRetenido = "DtsPNmIbraxAgru";
        gErrorMovimientos.clear();
        CrearForma();
    }

    // Runs `mirar` on the user-interface thread while the grouped query is held on its worker.
    void MirarDuranteLaConsulta(const std::function<void()>& mirar)
    {
        // Closed before the timer starts, so that a query begun after this call is sure to stop at
        // the hold. This function returns at once; the caller starts the run afterwards.
        gSoltarAgrupado = false;
        auto* reloj = new QTimer(form.get());
        reloj->setInterval(2);
        // `mirar` is copied because this function has returned by the time the timer fires. What
        // the caller's lambda holds by reference must live until the run is over. The timer is a
        // child of the form and goes with it.
        QObject::connect(reloj, &QTimer::timeout, reloj, [this, reloj, mirar] {
            // A visible stop button is the sign that a run has begun. isHidden() looks at the
            // button's own state, so it also works in the tests that never show the form, where
            // isVisible() would stay false.
            if (form->BtnDetener->isHidden())
                return;
            // Stopped first, so that events handled inside `mirar` cannot call it a second time.
            reloj->stop();
            mirar();
            // Released only after `mirar` has returned, so all it reads belongs to the time of the
            // hold.
            gSoltarAgrupado = true;
        });
        reloj->start();
    }

    // Only builds the path inside the temporary folder; the file exists once a run or the test
    // itself has written it.
    QString Archivo() const { return dir.filePath(QStringLiteral("salida.txt")); }

    void ConsultarEnero()
    {
        // The dates go into the edits first because Consultar reads its range from them.
        FechasDeEnero();
        form->ZRDBQbe1->Consultar();
    }
};

// The filter is static, so it is tested without a form. Control characters are not let through as
// a group: '\b' and '\t' pass while '\x16' does not. Failures print the code, as such characters
// cannot be read.
TEST(EdtFecInicKeyPress, LetsThroughDigitsSlashAndEditingKeysOnly)
{
    for (const char c : {'0', '5', '9', '/', '\a', '\b', '\t', '\r'})
        EXPECT_TRUE(TFrmNmIbrax::EdtFecInicKeyPress(QLatin1Char(c))) << int(c);
    for (const char c : {'a', 'Z', ' ', '-', '.', ',', '\x16'})
        EXPECT_FALSE(TFrmNmIbrax::EdtFecInicKeyPress(QLatin1Char(c))) << int(c);
    // Built from its code point, because in UTF-8 the letter takes two bytes and does not fit the
    // char of the loops above.
    EXPECT_FALSE(TFrmNmIbrax::EdtFecInicKeyPress(QChar(0x00F1)));   // ñ
}

TEST_F(UNmIbraxTest, CreationStartsWithLastMonthAndAnEmptyCount)
{
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("GESTIÓN Y ADMÓN. DE REC. HUMANOS - Nómina - Interfaz Contable Vendralita"));
    // The expected dates are worked out from today with the same helpers, so the test holds in
    // whatever month it runs.
    EXPECT_EQ(form->EdtFecInic->text(), DateToStr(MesAnterior(Date()).Inicial));
    EXPECT_EQ(form->EdtFecFina->text(), DateToStr(MesAnterior(Date()).Final));
    EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 0"));
    EXPECT_EQ(gStNombProg, QStringLiteral("ZNmIbrax"));
}

TEST_F(UNmIbraxTest, TypedLettersNeverReachTheDateEdit)
{
    form->EdtFecInic->clear();
    // Real key events go through the edit, which checks that the filter is connected and not only
    // that it decides well. Of the eight keys, '1', '/', '2' and '6' remain, giving "1/26".
    QTest::keyClicks(form->EdtFecInic, QStringLiteral("1a/ 2-.6"));
    EXPECT_EQ(form->EdtFecInic->text(), QStringLiteral("1/26"));
}

TEST_F(UNmIbraxTest, QueryShowsTheRowsOfTheRangeAndTheirCount)
{
    ConsultarEnero();
    // The fixture has 11 movements in January 2026. The later tests build on this number.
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
    // Consultar writes today's date back into both edits, so the user sees the range that was
    // used. The number of rows is not checked, since it depends on the day of the run.
    EXPECT_EQ(form->EdtFecInic->text(), DateToStr(Date()));
    EXPECT_EQ(form->EdtFecFina->text(), DateToStr(Date()));
    EXPECT_TRUE(dtm->QryNmIbrax->Active());
}

TEST_F(UNmIbraxTest, AcceptChecksRowsThenEachDate)
{
    // Nothing has been queried yet, so the missing rows are reported before the dates are looked
    // at. This call proves that it throws; the next one only reads the text.
    EXPECT_THROW(form->BitBtnAceptaClick(), Exception);
    try {
        form->BitBtnAceptaClick();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SMsgSinRegistros);
    }
    ConsultarEnero();
    form->show();
    // focusWidget() answers for the active window, so the form is shown and activated before the
    // focus is checked.
    QApplication::setActiveWindow(form.get());
    // One edit at a time is spoilt and then restored, so in the second pass only the end date can
    // be the cause.
    for (auto [edit, mensaje] : {std::pair{form->EdtFecInic, SMsgFechaInicial},
                                 std::pair{form->EdtFecFina, SMsgFechaFinal}}) {
        const QString antes = edit->text();
        // There is no month 31, so the text is impossible whether the day or the month is read
        // first.
        edit->setText(QStringLiteral("31/31/2026"));
        try {
            form->BitBtnAceptaClick();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(mensaje)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(FormaDeFecha())) << "the form expected";
        }
        EXPECT_EQ(QApplication::focusWidget(), edit);
        edit->setText(antes);
    }
    // An end before the start is said on Aceptar too, with the focus on the end.
    form->EdtFecFina->setText(DateToStr(EncodeDate(2025, 12, 31)));
    // The start is back at 1 January 2026, one day after this end. Both dates are valid by
    // themselves; only their order is refused.
    EXPECT_THROW(form->BitBtnAceptaClick(), EFechaNoValida);
    EXPECT_EQ(QApplication::focusWidget(), form->EdtFecFina);
    // None of the refused calls got as far as asking for a file name.
    EXPECT_EQ(dialogo->Calls, 0);
}

TEST_F(UNmIbraxTest, CancelledSaveDialogWritesNothingAndSaysNothing)
{
    ConsultarEnero();
    // An answer without a value stands for the user cancelling the dialog.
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
    // The name has no extension; the file is looked for as "salida.txt", so the run must have
    // added it.
    const QString archivo = dir.filePath(QStringLiteral("salida"));
    dialogo->Answer = archivo;
    form->BitBtnAceptaClick();
    QFile f(archivo + QStringLiteral(".txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The 11 movements of January become 10 grouped rows; one of them is left out, which leaves 9
    // lines, each ended by CR LF.
    EXPECT_EQ(f.readAll().count("\r\n"), 9);
    // With rows left out, the closing message is a warning that gives their number.
    ASSERT_EQ(mensajes->Warnings.size(), 1);
    EXPECT_TRUE(mensajes->Warnings[0].contains(QStringLiteral("1 registro")));
}

TEST_F(UNmIbraxTest, GridFitsTheScrollBoxAndFollowsTheWindowOnEverySide)
{
    form->show();
    // Lets the pending layout and resize events take effect before the geometry is read.
    QCoreApplication::processEvents();
    QWidget* vista = form->ScBFrm->viewport();
    const QRect grid = form->DBGrid1->geometry();
    EXPECT_LE(grid.bottom(), vista->height()) << "the last row sat under the button panel";
    EXPECT_LE(grid.right(), vista->width());
    EXPECT_FALSE(form->ScBFrm->verticalScrollBar()->isVisible());

    form->resize(form->width() + 200, form->height() + 150);
    QCoreApplication::processEvents();
    // The grid takes up the whole growth: 200 more in width here and 150 more in height below.
    EXPECT_EQ(form->DBGrid1->width(), grid.width() + 200);
    EXPECT_EQ(form->DBGrid1->height(), grid.height() + 150) << "a larger window shows more rows";

    // Now 300 narrower and 150 shorter than at the start. The grid stops shrinking at its design
    // size, scaled by Px, and the scroll box covers the rest.
    form->resize(form->width() - 500, form->height() - 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->DBGrid1->size(), QSize(form->Px(706), form->Px(169))) << "the design's";
    EXPECT_GT(form->ScBFrm->verticalScrollBar()->maximum(), 0) << "smaller, the box scrolls";
    EXPECT_GT(form->ScBFrm->horizontalScrollBar()->maximum(), 0);
}

TEST_F(UNmIbraxTest, ControlsAreDisabledDuringTheRunAndEnabledAfter)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    // Each flag starts with the opposite of what is expected, so the test also fails if the lambda
    // never runs.
    bool formaActiva = true, comandosActivos = true, detenerActivo = false;
    QString estado;
    MirarDuranteLaConsulta([&] {
        formaActiva = form->ScBFrm->isEnabled();
        comandosActivos = form->PnlOkCancel->isEnabled();
        detenerActivo = form->BtnDetener->isEnabled();
        estado = form->Estado();
        // Limpiar during the run would empty the grid the file is being written from.
        form->ZRDBQbe1->BotonLimpiar()->click();
    });
    // Returns only when the run is over, although the lambda above is called in the middle of it.
    // The values it took are therefore ready for the checks below.
    form->BitBtnAceptaClick();
    EXPECT_FALSE(formaActiva);
    EXPECT_FALSE(comandosActivos);
    EXPECT_TRUE(detenerActivo);
    EXPECT_EQ(estado, SMsgConsultando);
    EXPECT_TRUE(dtm->QryNmIbrax->Active());
    EXPECT_TRUE(form->ScBFrm->isEnabled());
    EXPECT_TRUE(form->PnlOkCancel->isEnabled());
    EXPECT_TRUE(form->BtnDetener->isHidden());
    EXPECT_TRUE(QFile::exists(Archivo()));
}

TEST_F(UNmIbraxTest, StopDuringTheGroupedQueryWritesNothingAndSaysSo)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    // The click makes the request that the hold in GetRecords waits for, so the query ends with
    // EAbort before reading anything.
    MirarDuranteLaConsulta([&] { form->BtnDetener->click(); });
    // Guard shows an exception that leaves the handler as a message, as the test with dates of
    // 2030 relies on. A stop must pass through it without leaving an error.
    Guard(form.get(), [&] { form->BitBtnAceptaClick(); });
    EXPECT_FALSE(QFile::exists(Archivo()));
    EXPECT_EQ(form->Estado(), SMsgConsultaDetenida);
    EXPECT_TRUE(mensajes->Errors.isEmpty());
    EXPECT_TRUE(mensajes->Informations.isEmpty());
    EXPECT_TRUE(form->PnlOkCancel->isEnabled());
    EXPECT_FALSE(Interrupcion::Solicitada()) << "the stop would end the next query of the panel";
}

TEST_F(UNmIbraxTest, StopPressedAsTheQueryEndsKeepsTheOldFile)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    {
        // The inner block closes the old file, so its content is on disk before the run starts.
        QFile viejo(Archivo());
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("archivo anterior\r\n");
    }
    // Set only around this run, as SetUp does not put it back. The request arrives together with
    // good rows, so the run must check for it after the query and before it touches the file.
    gDetenerAlTerminar = true;
    Guard(form.get(), [&] { form->BitBtnAceptaClick(); });
    gDetenerAlTerminar = false;
    QFile f(Archivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("archivo anterior\r\n"));
    // No line had been written when the stop was noticed, so no partial file is left either.
    EXPECT_FALSE(QFile::exists(Archivo() + QStringLiteral(".incompleto")));
    EXPECT_EQ(form->Estado(), SMsgConsultaDetenida);
    EXPECT_FALSE(Interrupcion::Solicitada());
}

// A stop says so (no success), keeps the last good file and leaves the lines so far beside it,
// naming both files.
TEST_F(UNmIbraxTest, Regression_StopReplacedTheLastGoodFileWithAPartialOne)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    {
        QFile viejo(Archivo());
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("archivo anterior\r\n");
    }
    // The stop button of the progress window, pressed once the first row is announced.
    QTimer reloj;
    // With interval 0 the timer fires on each pass of the event loop, which catches the run early,
    // at its first row.
    reloj.setInterval(0);
    // The window is looked up on each tick because it may not exist until the run creates it. A
    // choice already recorded tells the writing from the summary's pass, which uses the same kind
    // of window.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* ventana = form->findChild<TFrmInfoP50*>();
        // The writing's window: the summary (its own pass) has been answered.
        if (ventana && ventana->isVisible() && ventana->ItemActual() >= 1
            && !mensajes->Choices.isEmpty()) {
            ventana->findChild<QPushButton*>(QStringLiteral("BDetenerProceso"))->click();
            reloj.stop();
        }
    });
    reloj.start();
    form->BitBtnAceptaClick();
    EXPECT_TRUE(mensajes->Informations.isEmpty()) << "a partial file is no success";
    ASSERT_EQ(mensajes->Warnings.size(), 1);
    const QString parcial = Archivo() + QStringLiteral(".incompleto");
    // The message counts lines written against grouped rows: 1 of 10. The partial file must then
    // hold exactly one CR LF.
    EXPECT_EQ(mensajes->Warnings[0],
              SMsgDetenido.arg(QStringLiteral("1"), QStringLiteral("10"),
                               QDir::toNativeSeparators(parcial), QDir::toNativeSeparators(Archivo())));
    QFile f(Archivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("archivo anterior\r\n"));
    QFile p(parcial);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.readAll().count("\r\n"), 1) << "the lines written so far";
}

TEST_F(UNmIbraxTest, DatesChangedToARangeWithoutMovementsWriteNothing)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    form->EdtFecInic->setText(DateToStr(EncodeDate(2030, 1, 1)));
    form->EdtFecFina->setText(DateToStr(EncodeDate(2030, 1, 31)));
    Guard(form.get(), [&] { form->BitBtnAceptaClick(); });
    // The grid still held January's rows, so this error shows that Aceptar queried again with the
    // edits' dates. It found nothing, set the count to 0 and never opened the save dialog.
    EXPECT_EQ(mensajes->Errors, QStringList{SMsgSinRegistros});
    EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 0"));
    EXPECT_FALSE(QFile::exists(Archivo()));
    EXPECT_EQ(dialogo->Calls, 0);
}

// One bad range for Consultar. The dates are texts, so that impossible ones can be typed. `final`
// is a special word only in certain places of a declaration and can name a member.
struct FechaMalaCase {
    const char* nombre;
    QString inicial, final;
    bool enFinal;   // the field named and focused
    QString empiezaCon;
};

class UNmIbraxFechaMala : public UNmIbraxTest, public testing::WithParamInterface<FechaMalaCase> {};

// A bad date on Consultar names its field and the expected form and takes the focus there.
TEST_P(UNmIbraxFechaMala, ConsultarNamesTheFieldAndFocusesIt)
{
    const FechaMalaCase& c = GetParam();
    form->show();
    QApplication::setActiveWindow(form.get());
    form->EdtFecInic->setText(c.inicial);
    form->EdtFecFina->setText(c.final);
    // Pressed through the button, so the error ends up as a message to the user and not as an
    // exception in the test.
    form->ZRDBQbe1->BotonConsultar()->click();
    ASSERT_EQ(mensajes->Errors.size(), 1);
    EXPECT_TRUE(mensajes->Errors[0].startsWith(c.empiezaCon)) << mensajes->Errors[0].toStdString();
    EXPECT_EQ(QApplication::focusWidget(), c.enFinal ? form->EdtFecFina : form->EdtFecInic);
    // The dates are checked before the query, so nothing was opened.
    EXPECT_FALSE(dtm->QryNmIbrax->Active());
}

// The first two cases have an impossible date in one field and a good one in the other. In the
// third both are valid, but the end, 31 January, is one day before the start, 1 February, and the
// end is the one blamed. The names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, UNmIbraxFechaMala,
    testing::Values(FechaMalaCase{"InicialImposible", QStringLiteral("13/45/2026"),
                                  DateToStr(EncodeDate(2026, 1, 31)), false, SMsgFechaInicial},
                    FechaMalaCase{"FinalImposible", DateToStr(EncodeDate(2026, 1, 1)),
                                  QStringLiteral("31/31/2026"), true, SMsgFechaFinal},
                    FechaMalaCase{"FinalAntesDelInicio", DateToStr(EncodeDate(2026, 2, 1)),
                                  DateToStr(EncodeDate(2026, 1, 31)), true,
                                  QStringLiteral("La fecha final (%1)")
                                      .arg(DateToStr(EncodeDate(2026, 1, 31)))}),
    [](const auto& info) { return std::string(info.param.nombre); });


// Regression: Consultar for January, Fecha Final changed to the end of February without a new
// Consultar, Aceptar: the file held February too and nothing said so. The grid is queried again
// with the new dates, its count shown, and the user asked before the file is written.
TEST_F(UNmIbraxTest, RegressionFileCoveredOtherDatesThanTheGrid)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    const TRangoFechas enero{EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31)};
    const TRangoFechas conFebrero{EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 28)};
    // Only the end moves, and no Consultar follows: the grid still shows January while the edits
    // say January and February.
    form->EdtFecFina->setText(DateToStr(conFebrero.Final));

    mensajes->ConfirmAnswer = false;
    form->BitBtnAceptaClick();
    // The question gives both ranges and the new count: January's 11 movements and February's one
    // make 12.
    EXPECT_EQ(mensajes->Confirmations, QStringList{PreguntaFechasCambiadas(enero, conFebrero, 12)});
    EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 12"))
        << "the grid shows what the file would hold";
    // Answering "no" cancels the file but not the new query; the grid keeps the range of the
    // edits.
    EXPECT_EQ(form->RangoGrilla(), conFebrero);
    EXPECT_EQ(dialogo->Calls, 0);
    EXPECT_FALSE(QFile::exists(Archivo()));

    // Now the grid shows the edits' range: Aceptar asks nothing more and writes it.
    mensajes->Confirmations.clear();
    // The answer is still "no", so any further question would stop the file from being written and
    // the check below would fail.
    form->BitBtnAceptaClick();
    EXPECT_TRUE(mensajes->Confirmations.isEmpty());
    QFile f(Archivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), 10) << "January's nine lines and February's one";
}

TEST_F(UNmIbraxTest, DatesChangedAndConfirmedWriteTheNewRange)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    form->EdtFecInic->setText(DateToStr(EncodeDate(2026, 2, 1)));
    form->EdtFecFina->setText(DateToStr(EncodeDate(2026, 2, 28)));
    mensajes->ConfirmAnswer = true;
    form->BitBtnAceptaClick();
    // After a "yes" the same click goes on to write the file; no second Aceptar is needed.
    ASSERT_EQ(mensajes->Confirmations.size(), 1);
    QFile f(Archivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), 1) << "February only, as the grid now shows";
}

// Regression: Consultar ran on the window's thread, so a locked database or a silent server
// froze the window (no repaint) for the whole wait. It runs on a worker now, with the busy
// sign and the stop button of the status band.
TEST_F(UNmIbraxTest, RegressionConsultarFrozeTheWindow)
{
    // Moves the hold from the grouped query to the movement query, before the query starts. SetUp
    // moves it back for the next test.
    gProveedorRetenido = "DtsPNmIbrax";
    bool ocupado = false, controles = true;
    QString estado;
    MirarDuranteLaConsulta([&] {
        // The form is not shown here, so isVisibleTo asks whether the bar would be visible if the
        // form were.
        ocupado = form->ProgressBar1->isVisibleTo(form.get()) && form->BtnDetener->isEnabled();
        controles = form->PnlOkCancel->isEnabled();
        estado = form->Estado();
    });
    ConsultarEnero();
    EXPECT_TRUE(ocupado);
    EXPECT_FALSE(controles);
    EXPECT_EQ(estado, SMsgConsultando);
    EXPECT_EQ(dtm->QryNmIbrax->RecordCount(), 11);
    EXPECT_TRUE(form->PnlOkCancel->isEnabled());
    EXPECT_TRUE(form->BtnDetener->isHidden());
}

TEST_F(UNmIbraxTest, StopDuringConsultarLeavesAnEmptyGridAndSaysSo)
{
    gProveedorRetenido = "DtsPNmIbrax";
    // Must be set up before the click, because BotonConsultar's click returns only when the query
    // has ended.
    MirarDuranteLaConsulta([&] { form->BtnDetener->click(); });
    FechasDeEnero();
    form->ZRDBQbe1->BotonConsultar()->click();
    EXPECT_TRUE(mensajes->Errors.isEmpty()) << "a stop is no error";
    EXPECT_FALSE(dtm->QryNmIbrax->Active());
    EXPECT_EQ(form->Estado(), SMsgMovimientosDetenida);
    // With no rows on show the grid has no range, so nothing remains for Aceptar to compare the
    // edits with.
    EXPECT_FALSE(form->RangoGrilla().has_value());
    EXPECT_FALSE(Interrupcion::Solicitada());
}

// Regression: a locked database showed "ZNmIbrax.ZNmIbraxDmr.DtsPNmIbrax: database is locked".
TEST_F(UNmIbraxTest, RegressionLockedDatabaseShowedInternalNames)
{
    // The text imitates an engine's message prefixed with provider names. The user gets
    // SMsgBaseOcupada, and the raw text goes only to the details.
    gErrorMovimientos = QStringLiteral("ZNmIbrax.ZNmIbraxDmr.DtsPNmIbrax: database is locked");
    FechasDeEnero();
    form->ZRDBQbe1->BotonConsultar()->click();
    EXPECT_EQ(mensajes->Errors, QStringList{SMsgBaseOcupada});
    EXPECT_EQ(mensajes->Details, QStringList{gErrorMovimientos}) << "behind the details button";
    EXPECT_TRUE(form->PnlOkCancel->isEnabled());
}

// Regression: a file that could not be written was named by "<file>.incompleto", which the
// user never chose, and the message had no full stop.
TEST_F(UNmIbraxTest, RegressionFileErrorNamedTheIncompleteFile)
{
    ConsultarEnero();
    // The folder "no-existe" is never created, so the file cannot be opened for writing.
    dialogo->Answer = dir.filePath(QStringLiteral("no-existe/salida.txt"));
    QString mensaje;
    try {
        form->BitBtnAceptaClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        mensaje = e.Message();
    }
    // The colon matters: the chosen name is also the start of the partial file's name, so only
    // "salida.txt:" and not "salida.txt" tells one from the other.
    EXPECT_TRUE(mensaje.contains(*dialogo->Answer + QStringLiteral(":"))) << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains(SufijoIncompleto + QStringLiteral(":"))) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.endsWith(QLatin1Char('.')));
}

// What the user meets when closing the window during a run, answered by the test: "no" keeps
// the run, "yes" stops it and the window closes once the run is over.
struct CierreCase {
    const char* nombre;
    // The answer to the question asked on closing: true stops the run and closes the window, false
    // lets the run go on.
    bool respuesta;
    bool escrito;   // the file exists afterwards
};

class UNmIbraxCierre : public UNmIbraxTest, public testing::WithParamInterface<CierreCase> {};

// Regression: closing the window during the grouped query quit at once; during the lines it
// finished silently and replaced the file.
TEST_P(UNmIbraxCierre, RegressionClosingDuringARunNeitherQuitNorFinishedSilently)
{
    const CierreCase& c = GetParam();
    ConsultarEnero();
    dialogo->Answer = Archivo();
    form->show();
    mensajes->ConfirmAnswer = c.respuesta;
    // close() is called while the query is held. The question is answered inside it, and the query
    // is released afterwards.
    MirarDuranteLaConsulta([&] { form->close(); });
    Guard(form.get(), [&] { form->BitBtnAceptaClick(); });
    EXPECT_EQ(mensajes->Confirmations.value(0), TFrmFormaProcesos::SMsgProcesoEnCurso);
    EXPECT_EQ(QFile::exists(Archivo()), c.escrito);
    EXPECT_TRUE(form->isVisible()) << "the window stays until the run is over";
    // After a "yes" the close is only noted; the window is still visible when the run returns.
    EXPECT_EQ(form->CierrePendiente(), c.respuesta);
    // Lets the event loop carry out the close that was put off. After a "no" the window must still
    // be there.
    QTest::qWait(20);
    EXPECT_EQ(form->isVisible(), !c.respuesta);
}

INSTANTIATE_TEST_SUITE_P(Respuestas, UNmIbraxCierre,
                         testing::Values(CierreCase{"NoSigue", false, true},
                                         CierreCase{"SiDetieneYCierra", true, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(UNmIbraxTest, ClosingWhileTheLinesAreWrittenStopsTheRunAfterTheQuestion)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    form->show();
    QTimer reloj;
    reloj.setInterval(0);
    // Waits for the first row of the writing pass, as in the test of the stop button, but closes
    // the window instead of pressing stop.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* ventana = form->findChild<TFrmInfoP50*>();
        // The writing's window: the summary (its own pass) has been answered.
        if (ventana && ventana->isVisible() && ventana->ItemActual() >= 1
            && !mensajes->Choices.isEmpty()) {
            // Stopped before closing, so that the question is asked once and not on each tick.
            reloj.stop();
            form->close();
        }
    });
    reloj.start();
    form->BitBtnAceptaClick();
    EXPECT_EQ(mensajes->Confirmations.value(0), TFrmFormaProcesos::SMsgProcesoEnCurso);
    ASSERT_EQ(mensajes->Warnings.size(), 1) << "the stop's message, not success";
    EXPECT_TRUE(mensajes->Informations.isEmpty());
    QTest::qWait(20);
    EXPECT_FALSE(form->isVisible());
}

// Before the file exists: lines, debits and credits per document code and the rows left out,
// with "Generar" and "Cancelar".
TEST_F(UNmIbraxTest, SummaryBeforeWritingShowsTheTotalsAndCancelWritesNothing)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    bool existiaAlPreguntar = true;
    // Records like its base class, but first runs a hook at the moment the question appears. That
    // is the only point where the test can see whether the file exists before the answer.
    struct TSonda final : TRecordingMessageBox {
        std::function<void()> alElegir;
        int Elegir(QWidget* p, TTipo t, const QString& m, const QStringList& b, const QString& d,
                   int def, int esc) override
        {
            if (alElegir) alElegir();
            return TRecordingMessageBox::Elegir(p, t, m, b, d, def, esc);
        }
    };
    auto sonda = std::make_shared<TSonda>();
    sonda->alElegir = [&] { existiaAlPreguntar = QFile::exists(Archivo()); };
    // The answer is the position of the button: 0 is "&Generar", 1 is "&Cancelar".
    sonda->ChoiceAnswers = {1};   // Cancelar
    // Replaces the fixture's message box until the end of the test, so the checks below read
    // `sonda` and not `mensajes`.
    const TMessageBoxScope alcance(sonda);
    form->BitBtnAceptaClick();
    ASSERT_EQ(sonda->Choices.size(), 1);
    EXPECT_FALSE(existiaAlPreguntar);
    EXPECT_EQ(sonda->ChoiceButtons[0], (QStringList{QStringLiteral("&Generar"), QStringLiteral("&Cancelar")}));
    const QString& detalle = sonda->ChoiceDetails[0];
    // The same 9 lines and one omitted row that the written file and its warning give for January.
    EXPECT_TRUE(detalle.contains(QStringLiteral("Total: 9 líneas"))) << detalle.toStdString();
    EXPECT_TRUE(detalle.contains(QStringLiteral("JF: "))) << detalle.toStdString();
    EXPECT_TRUE(detalle.contains(QStringLiteral("Registros omitidos: 1"))) << detalle.toStdString();
    EXPECT_FALSE(QFile::exists(Archivo()));
    EXPECT_EQ(form->Estado(), SMsgGenerarCancelado);
    EXPECT_TRUE(sonda->Warnings.isEmpty() && sonda->Informations.isEmpty());
}

TEST_F(UNmIbraxTest, EndMessageGivesThePathAndTotalsAndCopiesThePath)
{
    // Row 11 (an unknown document type) is outside this range, so the run is clean.
    form->EdtFecInic->setText(DateToStr(EncodeDate(2026, 1, 6)));
    form->EdtFecFina->setText(DateToStr(EncodeDate(2026, 2, 28)));
    form->ZRDBQbe1->Consultar();
    dialogo->Answer = Archivo();
    // The answers are used in order: the first goes to the summary, the second to the message at
    // the end.
    mensajes->ChoiceAnswers = {0, 1};   // Generar, then Copiar ruta
    form->BitBtnAceptaClick();
    // With no rows left out, the end message is a choice with buttons and not a warning, hence two
    // choices.
    ASSERT_EQ(mensajes->Choices.size(), 2);
    const QString archivo = QDir::toNativeSeparators(Archivo());
    EXPECT_TRUE(mensajes->Choices[1].startsWith(SMsgTerminado));
    EXPECT_TRUE(mensajes->Choices[1].contains(archivo));
    EXPECT_TRUE(mensajes->ChoiceDetails[1].contains(QStringLiteral("Total: 9 líneas")))
        << mensajes->ChoiceDetails[1].toStdString();
    EXPECT_EQ(mensajes->ChoiceButtons[1].value(1), QStringLiteral("Copiar &ruta"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), archivo);
}

TEST_F(UNmIbraxTest, StopWhileTheSummaryIsPreparedWritesNothing)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    QTimer reloj;
    reloj.setInterval(0);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* ventana = form->findChild<TFrmInfoP50*>();
        // Unlike the tests that stop the writing, this one does not wait for a recorded choice, so
        // it catches the first pass, before the summary is shown.
        if (ventana && ventana->isVisible() && ventana->ItemActual() >= 1) {
            reloj.stop();
            ventana->Detener();
        }
    });
    reloj.start();
    form->BitBtnAceptaClick();
    // The stop ended the run before the question, so there was nothing to answer.
    EXPECT_TRUE(mensajes->Choices.isEmpty());
    EXPECT_FALSE(QFile::exists(Archivo()));
    EXPECT_EQ(form->Estado(), SMsgGenerarCancelado);
}

TEST_F(UNmIbraxTest, SaveDialogSuggestsTheCompanyAndMonthAndTheNextFormRemembers)
{
    ConsultarEnero();
    dialogo->Answer = dir.filePath(QStringLiteral("otra/salida.txt"));
    // The folder is made by the test, since writing into one that does not exist is an error.
    QDir(dir.path()).mkpath(QStringLiteral("otra"));
    form->BitBtnAceptaClick();
    EXPECT_EQ(QFileInfo(dialogo->LastInitialPath).fileName(),
              ArchivoSugerido(Application.Tag(), EncodeDate(2026, 1, 1)));

    // The width is changed from its current value and read back, so the comparison does not depend
    // on the font or the scaling.
    form->DBGrid1->setColumnWidth(2, form->DBGrid1->columnWidth(2) + 40);
    const int ancho = form->DBGrid1->columnWidth(2);
    form->resize(form->width() + 30, form->height() + 20);
    const QSize tamano = form->size();

    // A new form (the next session) starts with the last range, folder, size and widths.
    form.reset();
    // The old form is destroyed before the new one is made, so what it remembers has been stored
    // by the time it is read.
    CrearForma();
    EXPECT_EQ(form->EdtFecInic->text(), DateToStr(EncodeDate(2026, 1, 1)));
    EXPECT_EQ(form->EdtFecFina->text(), DateToStr(EncodeDate(2026, 1, 31)));
    EXPECT_EQ(form->size(), tamano);
    EXPECT_EQ(form->DBGrid1->columnWidth(2), ancho);
    // The new form remembers the range but not the rows, so a query is needed before Aceptar
    // accepts.
    form->ZRDBQbe1->Consultar();
    // Cancelling is enough: only the folder the dialog starts in is of interest here.
    dialogo->Answer.reset();
    form->BitBtnAceptaClick();
    EXPECT_EQ(QFileInfo(dialogo->LastInitialPath).absolutePath(), dir.filePath(QStringLiteral("otra")));
}

TEST_F(UNmIbraxTest, GridColumnsHoldADateAndAnAmountAtALargeFont)
{
    QFont grande = form->DBGrid1->font();
    grande.setPixelSize(30);
    // The font is set before the query, so the widths must be worked out for the large one.
    // Columns without a sample text are skipped below.
    form->DBGrid1->setFont(grande);
    ConsultarEnero();
    const QFontMetrics fm(grande);
    const QVector<TColumn>& columnas = form->DBGrid1->Columns();
    for (int i = 0; i < columnas.size(); ++i)
        if (!columnas[i].Sample.isEmpty())
            EXPECT_GT(form->DBGrid1->columnWidth(i), fm.horizontalAdvance(columnas[i].Sample))
                << columnas[i].FieldName.toStdString();
}

}  // namespace

namespace {

// The grouped query on its worker thread with a connection of its own, on each engine.
TEST(ConsultaAgrupadaEnHilo, OpensOnAConnectionMadeOnTheWorkerOnEveryEngine)
{
    QTemporaryDir dir;
    const QStringList sqlite = {QStringLiteral("DriverID=SQLite"),
                                QStringLiteral("DATABASE=") + CrearBaseSqlite(dir)};
    // An empty list means that there is no server to test against, and the loop passes over it.
    const QStringList postgres = CrearBasePostgres();
    for (const QStringList& parametros : {sqlite, postgres}) {
        if (parametros.isEmpty())
            continue;   // no PostgreSQL server in this run
        TDtmNmIbrax dtm;
        TRemoteConnection conexion;
        // The server is given as a function that makes it and not as a finished object, so the
        // connection can be created on the worker that uses it. The parameters are copied into the
        // lambda.
        conexion.SetServer(std::make_shared<TServidorEnHilo>(
            [parametros] { return ServidorLocal(parametros); }));
        dtm.SetConexion(&conexion);
        TGeneradorInterfaz generador(dtm, 340);
        // The stop request is shared state. One left behind by another test would end this query
        // before it returned its rows.
        Interrupcion::Reiniciar();
        // January's 11 movements group into 10 rows, and the number must be the same on both
        // engines.
        EXPECT_EQ(generador.AbrirAgrupado(dtm.QryNmIbrax->CommandText(), EncodeDate(2026, 1, 1),
                                          EncodeDate(2026, 1, 31)),
                  10)
            << parametros.first().toStdString();
    }
}

}  // namespace
