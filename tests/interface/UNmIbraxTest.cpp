#include "FormaPrueba.h"

#include "../suite/ui/QtTestApp.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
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

class TServidorRetenido : public IAppServer {
public:
    explicit TServidorRetenido(std::shared_ptr<IAppServer> real) : real_(std::move(real)) {}
    TRecordSet GetRecords(const QString& proveedor, const QString& texto,
                          const TParams& parametros) override
    {
        if (proveedor == QLatin1String("DtsPNmIbraxAgru")) {
            QElapsedTimer reloj;
            reloj.start();
            while (!gSoltarAgrupado && !Interrupcion::Solicitada() && reloj.elapsed() < 5000)
                QThread::msleep(1);
            if (Interrupcion::Solicitada())
                throw EAbort(QString());
            TRecordSet filas = real_->GetRecords(proveedor, texto, parametros);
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

    void SetUp() override
    {
        gSoltarAgrupado = true;
        CrearForma();
    }

    // Runs `mirar` on the user-interface thread while the grouped query is held on its worker.
    void MirarDuranteLaConsulta(const std::function<void()>& mirar)
    {
        gSoltarAgrupado = false;
        auto* reloj = new QTimer(form.get());
        reloj->setInterval(2);
        QObject::connect(reloj, &QTimer::timeout, reloj, [this, reloj, mirar] {
            if (form->BtnDetener->isHidden())
                return;
            reloj->stop();
            mirar();
            gSoltarAgrupado = true;
        });
        reloj->start();
    }

    QString Archivo() const { return dir.filePath(QStringLiteral("salida.txt")); }

    void ConsultarEnero()
    {
        FechasDeEnero();
        form->ZRDBQbe1->Consultar();
    }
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

TEST_F(UNmIbraxTest, GridFitsTheScrollBoxAndFollowsTheWindowOnEverySide)
{
    form->show();
    QCoreApplication::processEvents();
    QWidget* vista = form->ScBFrm->viewport();
    const QRect grid = form->DBGrid1->geometry();
    EXPECT_LE(grid.bottom(), vista->height()) << "the last row sat under the button panel";
    EXPECT_LE(grid.right(), vista->width());
    EXPECT_FALSE(form->ScBFrm->verticalScrollBar()->isVisible());

    form->resize(form->width() + 200, form->height() + 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->DBGrid1->width(), grid.width() + 200);
    EXPECT_EQ(form->DBGrid1->height(), grid.height() + 150) << "a larger window shows more rows";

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
    MirarDuranteLaConsulta([&] { form->BtnDetener->click(); });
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
        QFile viejo(Archivo());
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("archivo anterior\r\n");
    }
    gDetenerAlTerminar = true;
    Guard(form.get(), [&] { form->BitBtnAceptaClick(); });
    gDetenerAlTerminar = false;
    QFile f(Archivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("archivo anterior\r\n"));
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
    reloj.setInterval(0);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* ventana = form->findChild<TFrmInfoP50*>();
        if (ventana && ventana->isVisible() && ventana->ItemActual() >= 1) {
            ventana->findChild<QPushButton*>(QStringLiteral("BDetenerProceso"))->click();
            reloj.stop();
        }
    });
    reloj.start();
    form->BitBtnAceptaClick();
    EXPECT_TRUE(mensajes->Informations.isEmpty()) << "a partial file is no success";
    ASSERT_EQ(mensajes->Warnings.size(), 1);
    const QString parcial = Archivo() + QStringLiteral(".incompleto");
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

TEST_F(UNmIbraxTest, RangeWithoutMovementsTellsWhyInTheStatusBand)
{
    ConsultarEnero();
    dialogo->Answer = Archivo();
    form->EdtFecInic->setText(DateToStr(EncodeDate(2030, 1, 1)));
    form->EdtFecFina->setText(DateToStr(EncodeDate(2030, 1, 31)));
    form->BitBtnAceptaClick();
    EXPECT_EQ(form->Estado(), SMsgSinMovimientos);
    EXPECT_FALSE(QFile::exists(Archivo()));
    EXPECT_TRUE(mensajes->Informations.isEmpty());
    EXPECT_TRUE(mensajes->Warnings.isEmpty());
}

TEST_F(UNmIbraxTest, InvalidDateInTheQueryShowsTheSpanishConversionError)
{
    form->EdtFecInic->setText(QStringLiteral("13/45/2026"));
    form->ZRDBQbe1->BotonConsultar()->click();
    EXPECT_EQ(mensajes->Errors, QStringList{QStringLiteral("'13/45/2026' no es una fecha válida")});
    EXPECT_FALSE(dtm->QryNmIbrax->Active());
}

}  // namespace

namespace {

// The grouped query on its worker thread with a connection of its own, on each engine.
TEST(ConsultaAgrupadaEnHilo, OpensOnAConnectionMadeOnTheWorkerOnEveryEngine)
{
    QTemporaryDir dir;
    const QStringList sqlite = {QStringLiteral("DriverID=SQLite"),
                                QStringLiteral("DATABASE=") + CrearBaseSqlite(dir)};
    const QStringList postgres = CrearBasePostgres();
    for (const QStringList& parametros : {sqlite, postgres}) {
        if (parametros.isEmpty())
            continue;   // no PostgreSQL server in this run
        TDtmNmIbrax dtm;
        TRemoteConnection conexion;
        conexion.SetServer(std::make_shared<TServidorEnHilo>(
            [parametros] { return ServidorLocal(parametros); }));
        dtm.SetConexion(&conexion);
        TGeneradorInterfaz generador(dtm, 340);
        Interrupcion::Reiniciar();
        EXPECT_EQ(generador.AbrirAgrupado(dtm.QryNmIbrax->CommandText(), EncodeDate(2026, 1, 1),
                                          EncodeDate(2026, 1, 31)),
                  10)
            << parametros.first().toStdString();
    }
}

}  // namespace
