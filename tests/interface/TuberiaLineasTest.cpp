// SPDX-License-Identifier: Apache-2.0
// The rows through the line pipeline: the file's lines in the rows' order whatever the workers
// do, a stop or an error at a row keeping exactly the lines before it, and a write failure
// raised on the caller's thread as the writer's own error.
#include "interface/TuberiaLineas.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include "../LimiteArchivo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using TDestino = TTuberiaLineas::TDestino;

constexpr int Bloque = TTuberiaLineas::FilasPorBloque;

// A run of `filas` rows: row i reads "C<i>"; every seventh row is left out; the rest are
// numbered in order. `alNumerar` may stop or fail a row.
struct Corrida {
    QTemporaryDir dir;
    QString archivo = dir.filePath(QStringLiteral("x.txt"));
    int numeradas = -1;
    int llamadasNumerar = 0;

    QByteArray Ejecutar(int filas, int trabajadores,
                        const std::function<TDestino(int)>& alNumerar = {},
                        const std::function<void(int)>& alLeer = {})
    {
        TTextFileWriter salida(archivo);
        TTuberiaLineas tuberia(salida, trabajadores);
        int numero = 0;
        TTuberiaLineas::TEtapas etapas;
        etapas.Leer = [&](int fila, TLineaPendiente& l) {
            if (alLeer) alLeer(fila);
            if (fila % 97 == 0) std::this_thread::yield();   // workers finish out of order
            l.Fila.COD_CUEN = QStringLiteral("C%1").arg(fila);
            l.Numero = fila;
        };
        etapas.Numerar = [&](TLineaPendiente& l) {
            ++llamadasNumerar;
            const int fila = l.Numero;
            if (alNumerar) {
                const TDestino d = alNumerar(fila);
                if (d != TDestino::Linea) return d;
            }
            if (fila % 7 == 3) return TDestino::Omitida;
            l.Codigo = QString::number(++numero);
            return TDestino::Linea;
        };
        etapas.Construir = [](TLineaPendiente& l, int, QByteArray& bytes) {
            TTextFileWriter::EncodeLine(bytes, l.Fila.COD_CUEN + QLatin1Char('#') + l.Codigo,
                                        TTextFileWriter::CodePage::Windows1252);
        };
        numeradas = tuberia.Ejecutar(filas, etapas);
        salida.Commit();
        return Contenido();
    }

    QByteArray Contenido() const
    {
        QFile f(archivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }
};

// What the rows before `hasta` give, written one by one.
QByteArray Esperado(int hasta)
{
    QByteArray bytes;
    int numero = 0;
    for (int fila = 0; fila < hasta; ++fila)
        if (fila % 7 != 3)
            bytes += "C" + QByteArray::number(fila) + "#" + QByteArray::number(++numero) + "\r\n";
    return bytes;
}

TEST(TTuberiaLineas, LinesComeInTheRowsOrderForAnyNumberOfWorkers)
{
    struct Caso {
        const char* nombre;
        int filas;
        int trabajadores;
    };
    for (const Caso& c : {Caso{"one row", 1, 4}, Caso{"exactly one block", Bloque, 3},
                          Caso{"many blocks, one worker", 9 * Bloque + 5, 1},
                          Caso{"many blocks, more blocks than the ring", 40 * Bloque + 1, 4}}) {
        Corrida corrida;
        EXPECT_EQ(corrida.Ejecutar(c.filas, c.trabajadores), Esperado(c.filas)) << c.nombre;
        EXPECT_EQ(corrida.numeradas, c.filas) << c.nombre;
    }
    Corrida vacia;
    EXPECT_EQ(vacia.Ejecutar(0, 2), QByteArray());
    EXPECT_EQ(vacia.numeradas, 0);
}

TEST(TTuberiaLineas, AStopKeepsExactlyTheLinesBeforeItsRow)
{
    for (const int alto : {0, 5, Bloque - 1, Bloque, 7 * Bloque + 300}) {
        Corrida corrida;
        const QByteArray bytes = corrida.Ejecutar(20 * Bloque, 4, [&](int fila) {
            return fila == alto ? TDestino::Detener : TDestino::Linea;
        });
        EXPECT_EQ(bytes, Esperado(alto)) << alto;
        EXPECT_EQ(corrida.numeradas, alto);
    }
}

TEST(TTuberiaLineas, AnErrorOfARowIsRaisedWhenItsTurnComesWithTheLinesBeforeItWritten)
{
    const int mala = 5 * Bloque + 17;
    {
        // Read on a worker, raised on this thread with its kind.
        Corrida corrida;
        EXPECT_THROW(corrida.Ejecutar(20 * Bloque, 4, {}, [&](int fila) {
            if (fila == mala) throw EConvertError(QStringLiteral("'Q1' no es un entero"));
        }), EConvertError);
        EXPECT_EQ(corrida.llamadasNumerar, mala);
    }
    {
        Corrida corrida;
        EXPECT_THROW(corrida.Ejecutar(20 * Bloque, 4, [&](int fila) {
            if (fila == mala) throw EDatabaseError(QStringLiteral("se cayó la conexión"));
            return TDestino::Linea;
        }), EDatabaseError);
    }
}

// The file written before the error is what the generator keeps beside the target: the same
// rows, checked here through a writer that is committed after the failure.
TEST(TTuberiaLineas, TheLinesBeforeAFailedRowReachTheFile)
{
    const int mala = 3 * Bloque + 2;
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("x.txt"));
    {
        TTextFileWriter salida(archivo);
        TTuberiaLineas tuberia(salida, 3);
        TTuberiaLineas::TEtapas etapas;
        etapas.Leer = [](int fila, TLineaPendiente& l) {
            if (fila == mala) throw EConvertError(QStringLiteral("mala"));
            l.Numero = fila;
        };
        etapas.Numerar = [](TLineaPendiente&) { return TDestino::Linea; };
        etapas.Construir = [](TLineaPendiente& l, int, QByteArray& bytes) {
            bytes += QByteArray::number(l.Numero) + "\r\n";
        };
        EXPECT_THROW(tuberia.Ejecutar(10 * Bloque, etapas), EConvertError);
        salida.Commit();
        EXPECT_EQ(salida.LinesWritten(), mala);
    }
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lineas = f.readAll().split('\n');
    ASSERT_EQ(lineas.size(), mala + 1);
    EXPECT_EQ(lineas[mala - 1], QByteArray::number(mala - 1) + "\r");
}

TEST(TTuberiaLineas, AWriteFailureIsRaisedOnTheCallersThreadAsAnInOutError)
{
    // The file may not grow past 64 KiB: the writer's thread meets EFBIG part way.
    Corrida corrida;
    {
        const TLimiteArchivo limite(64 * 1024);
        ASSERT_TRUE(limite.Puesto());
        EXPECT_THROW(corrida.Ejecutar(200 * Bloque, 4), EInOutError);
    }
    EXPECT_LT(corrida.llamadasNumerar, 200 * Bloque);   // the rows stopped with the writing
}

}  // namespace
