// SPDX-License-Identifier: Apache-2.0
// The errors of an interface run in the error report: the progress receiver that records them,
// the selection form's end message that offers the report, and zelmor-interfaz --error-report.
#include "FormaPrueba.h"
#include "InfoProcesoFalso.h"

#include "../suite/ui/QtTestApp.h"

#include "host/interfaz/OpcionesInterfaz.h"
#include "interface/DNmIbrax.h"
#include "interface/ErroresCorrida.h"
#include "interface/UNmIbrax.h"
#include "library/UGnLibre.h"
#include "platform/SysUtils.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ZRDBQbe.h"

#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Follows the errors of a run from where they are reported to where the user reads them.
// TInfoConErrores records them in the library module's CdsRptErrores, which Lista reads back; the
// form tests then check the question at the end of the run and the preview it opens, and the last
// test runs the real program and reads its PDF. The form tests share a fixture that creates the
// library module before the form and runs the January query, so a test only has to set the answers
// and press accept.
QStringList Lista(TDtmGnLibre& libre)
{
    QStringList filas;
    TMemoryDataSet* ds = libre.CdsRptErrores;
    for (ds->First(); !ds->Eof(); ds->Next()) filas << ds->FieldByName("TXT_ERRO")->AsString();
    return filas;
}

TEST(TInfoConErrores, PassesEveryCallOnAndRecordsErrorsUpToTheBound)
{
    TDtmGnLibre libre;
    IniciarErroresCorrida(libre);
    // TInfoConErrores takes ownership through the unique_ptr; the raw pointer is kept to look at
    // the calls and is good only while `info` lives.
    auto* falso = new TInfoProcesoFalso;
    TInfoConErrores info(std::unique_ptr<IInfoProceso>(falso), libre);
    info.Inicializar(3, true);
    info.EmpleadoActual(7, "A");
    info.UltimoError("");  // clears the shown error: nothing recorded
    // Two errors more than the list holds: the first MaxErroresCorrida get a line each, and the
    // other two are only counted in the closing line.
    for (int i = 0; i < MaxErroresCorrida + 2; ++i)
        info.UltimoError(QStringLiteral(" fila %1 ").arg(i));
    info.EmpleadoActualTerminado();
    EXPECT_TRUE(info.ContinuarProceso());
    info.Finalizar();
    EXPECT_EQ(falso->Llamadas,
              QStringList({"Inicializar(3,1)", "Empleado(7,A)", "Terminado", "Finalizar"}));
    // The receiver behind gets them all: MaxErroresCorrida + 2 from the loop plus the empty one.
    // The bound applies to the report's list, not to what is passed on.
    EXPECT_EQ(falso->Errores.size(), MaxErroresCorrida + 3);
    const QStringList filas = Lista(libre);
    ASSERT_EQ(filas.size(), MaxErroresCorrida + 1);
    // Sent as " fila 0 ", so the list keeps the text without its outer blanks.
    EXPECT_EQ(filas.first(), "fila 0");
    EXPECT_EQ(filas.last(), QStringLiteral("... y 2 error(es) más que no se muestran."));

    IniciarErroresCorrida(libre);  // a new run starts with an empty list
    EXPECT_EQ(ErroresCorrida(libre), 0);
}

TEST(OpcionesInterfaz, ErrorReportTakesAFileName)
{
    const QStringList base = {"zelmor-interfaz", "--from", "2026-01-01", "--to", "2026-01-31",
                              "--company",       "340",    "--output",   "x.txt"};
    EXPECT_EQ(LeerOpciones(base + QStringList{"--error-report", "r.pdf"}).Opciones->ReporteErrores,
              "r.pdf");
    EXPECT_EQ(LeerOpciones(base).Opciones->ReporteErrores, "");
    // A blank file name is refused: no options come back at all, unlike the case above, where
    // leaving the option out gives options with an empty name.
    EXPECT_FALSE(LeerOpciones(base + QStringList{"--error-report", " "}).Opciones);
    EXPECT_TRUE(LeerOpciones({"zelmor-interfaz", "--help"}).Ayuda.contains("--error-report"));
}

// The selection form with the plug-in's library module, on the fixture database (one of its
// January rows has an unknown document type).
class FormConReporte : public testing::Test, protected TFormaPrueba {
protected:
    void SetUp() override
    {
        dialogo->Answer = dir.filePath(QStringLiteral("salida"));
        libre = std::make_unique<TDtmGnLibre>();
        CrearForma();
        FechasDeEnero();
        // Comes after the dates, so that January is already in the boxes when the query is run.
        form->ZRDBQbe1->Consultar();
    }
};

TEST_F(FormConReporte, EndMessageOffersTheReportOfTheRowsLeftOut)
{
    // Answers no to the question, so the click returns without opening the modal preview, which
    // nobody here would close.
    mensajes->ConfirmAnswer = false;
    form->BitBtnAceptaClick();
    ASSERT_EQ(mensajes->Confirmations.size(), 1);
    EXPECT_EQ(mensajes->Confirmations[0],
              SMsgOmitidas.arg(1) + QStringLiteral("\n¿Desea ver el reporte de errores?"));
    // The count of rows left out comes inside the question, so the user does not get a separate
    // warning for it as well.
    EXPECT_TRUE(mensajes->Warnings.isEmpty());
    const QStringList filas = Lista(*libre);
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas[0].startsWith("Registro omitido: tipo de documento"))
        << filas[0].toStdString();
}

TEST_F(FormConReporte, AnErrorThatEndsTheRunIsOfferedInTheReportToo)
{
    mensajes->ConfirmAnswer = false;
    // The folders do not exist, so the output cannot be created and the run ends with an exception
    // instead of rows left out.
    dialogo->Answer = dir.filePath(QStringLiteral("no/existe/salida.txt"));
    form->BitBtnAceptaClick();
    ASSERT_EQ(mensajes->Confirmations.size(), 1);
    EXPECT_TRUE(mensajes->Confirmations[0].endsWith("\n\n¿Desea ver el reporte de errores?"))
        << mensajes->Confirmations[0].toStdString();
    const QStringList filas = Lista(*libre);
    ASSERT_FALSE(filas.isEmpty());
    // The error that ended the run is the last one recorded, and the question opens with that same
    // text. The ASSERT above guards last(), which must not be called on an empty list.
    EXPECT_TRUE(mensajes->Confirmations[0].startsWith(filas.last())) << filas.last().toStdString();
}

TEST_F(FormConReporte, YesShowsThePreviewWithTheList)
{
    // The progress window lets events through during the run: wait for the preview itself.
    QString ventana;
    QTimer espera;
    espera.setInterval(20);
    // BitBtnAceptaClick does not return while the preview is open, so the test acts from inside
    // its event loop: every 20 ms the timer looks at the active modal window. The name is checked
    // because another modal window may be in front, and accept() closes the preview and lets the
    // click return.
    QObject::connect(&espera, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == QLatin1String("FrmPreviaRptErrores")) {
            ventana = w->objectName();
            static_cast<QDialog*>(w)->accept();
        }
    });
    espera.start();
    form->BitBtnAceptaClick();
    espera.stop();
    // Still empty if the preview did not appear, since only the timer's match sets it.
    EXPECT_EQ(ventana, "FrmPreviaRptErrores");
    EXPECT_TRUE(mensajes->Errors.isEmpty()) << mensajes->Errors.join('\n').toStdString();
    EXPECT_TRUE(form->CdsGnEmpre->Active());
}

// ZELMOR_BINARY_DIR in the environment wins over the folder compiled in, so the same test binary
// can run programs from another build folder.
QString Programa(const char* nombre)
{
    const QString dir = qEnvironmentVariable("ZELMOR_BINARY_DIR");
    return (dir.isEmpty() ? QStringLiteral(ZELMOR_BINARY_DIR) : dir) + "/bin/" + nombre;
}

TEST(ZelmorInterfaz, ErrorReportWritesThePdfOfTheRowsLeftOut)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("errores.pdf");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");  // the command chooses the offscreen platform itself
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    // The database is created while the argument list is being built, so it is complete before the
    // program starts.
    p.start(Programa("zelmor-interfaz"),
            {"--database", CrearBaseSqlite(dir), "--from", "2026-01-01", "--to", "2026-01-31",
             "--company", "340", "--output", dir.filePath("enero.txt"), "--error-report", pdf,
             "--quiet"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Exit code 1 here does not mean that nothing was written: the PDF is expected all the same
    // and is read below.
    EXPECT_EQ(p.exitCode(), 1) << p.readAllStandardError().toStdString();  // rows left out
    QProcess texto;
    // The "-" sends the extracted text to standard output, so no second file is needed.
    texto.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString t = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(t.contains("Registro omitido: tipo de documento")) << t.toStdString();
    EXPECT_TRUE(t.contains("Reporte Errores"));
}

}  // namespace
