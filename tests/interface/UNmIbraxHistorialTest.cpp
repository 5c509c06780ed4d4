// SPDX-License-Identifier: Apache-2.0
// The selection form and the export history: a run is recorded, a second run over the same
// range asks first, and the menu lists the company's runs.
#include "FormaPrueba.h"

#include "historial/AlmacenHistorial.h"
#include "historial/ui/VentanaHistorial.h"
#include "suite/ui/ZRDBQbe.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FormConHistorial : public testing::Test, protected TFormaPrueba {
protected:
    void SetUp() override
    {
        // The order matters: the dates go into the form's edits before Consultar reads them, and
        // the query must be open before an export has rows to process.
        CrearForma();
        FechasDeEnero();
        form->ZRDBQbe1->Consultar();
    }

    void Exportar(const QString& nombre)
    {
        // The answer is set first because the click handler asks for the file name while it runs.
        dialogo->Answer = dir.filePath(nombre);
        form->BitBtnAceptaClick();
    }

    std::vector<TRegistroCorrida> Corridas()
    {
        return TAlmacenSql::DeUsuario()->Corridas(std::int16_t(340));
    }
};

TEST_F(FormConHistorial, SecondRunOverTheRangeAsksAndNoKeepsTheFileUnwritten)
{
    Exportar(QStringLiteral("enero.txt"));
    ASSERT_EQ(Corridas().size(), 1u);
    EXPECT_EQ(Corridas()[0].Resultado, TResultadoCorrida::Terminada);
    // Drops whatever the first export asked, so the count below belongs to the second one alone.
    mensajes->Confirmations.clear();

    mensajes->ConfirmAnswer = false;
    Exportar(QStringLiteral("otra.txt"));
    ASSERT_EQ(mensajes->Confirmations.size(), 1);
    const QString pregunta = mensajes->Confirmations[0];
    // The question names the file of the earlier run, not the one just chosen.
    EXPECT_TRUE(pregunta.contains(dir.filePath(QStringLiteral("enero.txt")))) << pregunta.toStdString();
    EXPECT_TRUE(pregunta.endsWith(SMsgExportarDeNuevo)) << pregunta.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("otra.txt"))));
    // A refused export leaves no record either, so the history still holds one run.
    EXPECT_EQ(Corridas().size(), 1u);

    mensajes->ConfirmAnswer = true;
    Exportar(QStringLiteral("otra.txt"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("otra.txt"))));
    // Accepting adds a second record for the same range and does not replace the first.
    EXPECT_EQ(Corridas().size(), 2u);
}

TEST_F(FormConHistorial, MenuListsTheCompanysRuns)
{
    Exportar(QStringLiteral("enero.txt"));
    auto* accion = form->findChild<QAction*>(QStringLiteral("AcnHistorial"));
    ASSERT_NE(accion, nullptr);
    QStringList fila;
    // Queued before the trigger, because the history window is modal and holds trigger() until it
    // closes; the timer fires inside that window's event loop.
    QTimer::singleShot(0, [&fila] {
        auto* ventana = qobject_cast<TFrmHistorial*>(QApplication::activeModalWidget());
        // Without the window fila stays empty, and the size check below reports it.
        if (!ventana) return;
        for (int c = 0; c < ventana->Tabla->columnCount(); ++c)
            fila << ventana->Tabla->item(0, c)->text();
        // Closing the window lets trigger() return, so the cells are copied to fila first.
        ventana->reject();
    });
    accion->trigger();
    // An assertion that stops the test, since the lines below index up to column 6.
    ASSERT_EQ(fila.size(), 7);
    EXPECT_EQ(fila[4], QStringLiteral("9"));
    EXPECT_EQ(fila[5], QStringLiteral("terminada"));
    EXPECT_EQ(fila[6], dir.filePath(QStringLiteral("enero.txt")));
    EXPECT_TRUE(mensajes->Errors.isEmpty()) << mensajes->Errors.join('\n').toStdString();
}

}  // namespace
