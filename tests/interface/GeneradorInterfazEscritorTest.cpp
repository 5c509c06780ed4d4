// The lines built and written on the writer's thread: their order across batches, and a write
// failure raised on the adding thread as the writer's own error.
#include "interface/GeneradorInterfazEscritor.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

namespace {

void Llenar(TLineaPendiente& l, int i)
{
    l.Fila.COD_CUEN = QStringLiteral("C%1").arg(i);
    l.Fila.FEC_PROC = EncodeDate(2026, 1, 1) + i % 40;
    l.Fila.TIP_CONT = QStringLiteral("N");
    l.Codigo = QStringLiteral("JN");
    l.Numero = i + 1;
    l.Nombres.NOM_CONC = QStringLiteral("SUELDO %1").arg(i % 7);
    l.Valor = QString::number(i);
}

void Agregar(TEscritorDiferido& e, int i)
{
    Llenar(e.Siguiente(), i);
    e.Agregar();
}

TEST(TEscritorDiferido, WritesTheLinesInTheOrderAddedAcrossBatches)
{
    QTemporaryDir dir;
    const QString diferido = dir.filePath(QStringLiteral("d.txt")),
                  directo = dir.filePath(QStringLiteral("s.txt"));
    const int n = 10000;  // several batches
    {
        TTextFileWriter salida(diferido);
        TEscritorDiferido e(salida, 340, TFormatSettings::English());
        for (int i = 0; i < n; ++i) Agregar(e, i);
        e.Terminar();
        salida.Commit();
    }
    {
        TTextFileWriter salida(directo);
        interfaz::TConstructorLinea c(340, TFormatSettings::English());
        for (int i = 0; i < n; ++i) {
            TLineaPendiente l;
            Llenar(l, i);
            salida.WriteLine(c.Linea(l.Fila, l.Codigo, l.Numero, l.Nombres, l.Valor));
        }
        salida.Commit();
    }
    QFile a(diferido), b(directo);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_EQ(bytes.count('\n'), n);
    EXPECT_EQ(bytes, b.readAll());
}

TEST(TEscritorDiferido, AWriteFailureIsRaisedOnTheAddingThreadAsAnInOutError)
{
    QTemporaryDir dir;
    // The file may not grow past 64 KiB: the writer's thread meets EFBIG part way.
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    rlimit limite = antes;
    limite.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    bool inOut = false;
    {
        TTextFileWriter salida(dir.filePath(QStringLiteral("x.txt")));
        TEscritorDiferido e(salida, 340, TFormatSettings::English());
        try {
            for (int i = 0; i < 20000; ++i) Agregar(e, i);
            e.Terminar();  // not the commit's flush: the error is the writer thread's
        } catch (const EInOutError&) {
            inOut = true;
        }
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
    EXPECT_TRUE(inOut);
}

}  // namespace
