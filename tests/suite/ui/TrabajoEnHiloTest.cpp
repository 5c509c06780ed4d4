// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "platform/Exceptions.h"
#include "suite/data/Interrupcion.h"
#include "suite/ui/ServidorEnHilo.h"
#include "suite/ui/TrabajoEnHilo.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

// Waits on the worker until `hecho` holds, at most five seconds; true when it did.
bool EsperarHasta(const std::function<bool()>& hecho)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!hecho()) {
        // The limit turns a condition that never comes true into a failed check instead of a test
        // run that hangs.
        if (reloj.elapsed() > 5000) return false;
        QThread::msleep(1);
    }
    return true;
}

// The timer fires only if EjecutarEnHilo keeps the caller's event loop running while it waits. The
// work waits for the flag the timer sets, so a call that simply blocked would let the five seconds
// run out and leave vioElEvento false.
TEST(EjecutarEnHilo, RunsOnAnotherThreadWhileTheCallerKeepsHandlingEvents)
{
    // Atomic because the caller's thread writes it while the worker reads it.
    std::atomic<bool> eventoAtendido{false};
    QTimer::singleShot(0, [&] { eventoAtendido = true; });
    // This and vioElEvento can be plain variables: the worker writes them, and the test reads them
    // only after EjecutarEnHilo has returned.
    Qt::HANDLE hiloTrabajo = nullptr;
    bool vioElEvento = false;
    EjecutarEnHilo([&] {
        hiloTrabajo = QThread::currentThreadId();
        vioElEvento = EsperarHasta([&] { return eventoAtendido.load(); });
    });
    EXPECT_NE(hiloTrabajo, QThread::currentThreadId());
    EXPECT_TRUE(vioElEvento) << "the caller's events waited for the work";
}

struct TCasoError {
    const char* nombre;
    std::function<void()> lanzar;
    std::function<bool(const Exception&)> esDelTipo;
    QString mensaje;
};

TEST(EjecutarEnHilo, AnErrorComesBackAsTheSameKindAndMessage)
{
    // The first three kinds must keep their class. A std::exception has no counterpart and must
    // arrive as a plain Exception with its what() text; typeid demands exactly that class, where
    // dynamic_cast would also accept a derived one.
    const TCasoError casos[] = {
        {"abort", [] { throw EAbort(QStringLiteral("a")); },
         [](const Exception& e) { return dynamic_cast<const EAbort*>(&e) != nullptr; },
         QStringLiteral("a")},
        {"database", [] { throw EDatabaseError(QStringLiteral("sin conexión")); },
         [](const Exception& e) { return dynamic_cast<const EDatabaseError*>(&e) != nullptr; },
         QStringLiteral("sin conexión")},
        {"convert", [] { throw EConvertError(QStringLiteral("'x' no es una fecha válida")); },
         [](const Exception& e) { return dynamic_cast<const EConvertError*>(&e) != nullptr; },
         QStringLiteral("'x' no es una fecha válida")},
        {"std", [] { throw std::runtime_error("falla"); },
         [](const Exception& e) { return typeid(e) == typeid(Exception); },
         QStringLiteral("falla")},
    };
    for (const TCasoError& c : casos) {
        try {
            EjecutarEnHilo(c.lanzar);
            ADD_FAILURE() << c.nombre << ": no error";
        } catch (const Exception& e) {
            // The catch above matches every derived kind, so the object itself is asked. An error
            // copied as its base on the way between threads would fail here.
            EXPECT_TRUE(c.esDelTipo(e)) << c.nombre << ": " << typeid(e).name();
            EXPECT_EQ(e.Message(), c.mensaje) << c.nombre;
        }
    }
}

// A server that runs a "query" until the stop request arrives, and notes its threads.
class TServidorLento : public IAppServer {
public:
    // Notes the creating thread in the caller's variable, because the server is already gone when
    // the test looks.
    explicit TServidorLento(Qt::HANDLE& hilo) : hilo_(hilo) { hilo_ = QThread::currentThreadId(); }
    ~TServidorLento() override { destruidoEn = QThread::currentThreadId(); }

    // The provider name picks the behaviour: "falla" throws, "lento" waits for the stop request,
    // and any other name returns one row with N = 7.
    TRecordSet GetRecords(const QString& proveedor, const QString&, const TParams&) override
    {
        if (proveedor == QLatin1String("falla"))
            throw EDatabaseError(QStringLiteral("ZNmIbrax.falla: no such table"));
        if (proveedor == QLatin1String("lento")) {
            // The engine's progress handler: ends the statement when asked to.
            EsperarHasta([] { return Interrupcion::Solicitada(); });
            // If the wait ran out without a request, the row is returned instead, so a test that
            // expects EAbort fails rather than hangs.
            if (Interrupcion::Solicitada()) throw EAbort(QString());
        }
        TRecordSet rs;
        rs.AddColumn({QStringLiteral("N"), ftInteger, 0});
        rs.AppendInteger(0, 7);
        rs.EndRow();
        return rs;
    }
    int CallMethod(const QString&, QVector<Variant>&) override { return 0; }

    // Static because it is written while the object is being destroyed and read afterwards; it
    // keeps the value of the last server destroyed.
    static inline Qt::HANDLE destruidoEn = nullptr;

private:
    Qt::HANDLE& hilo_;
};

class ServidorEnHiloTest : public testing::Test {
protected:
    // The stop request is shared state that outlives a call. One left over from an earlier test
    // would abort the next query, so it is cleared both before and after.
    void SetUp() override { Interrupcion::Reiniciar(); }
    void TearDown() override { Interrupcion::Reiniciar(); }

    Qt::HANDLE creadoEn = nullptr;
    // Takes a factory and not a finished server, so that each call can make its server on the
    // worker thread.
    TServidorEnHilo servidor{[this] { return std::make_shared<TServidorLento>(creadoEn); }};
};

TEST_F(ServidorEnHiloTest, EachCallHasItsOwnServerOnTheWorkerThread)
{
    const TRecordSet rs = servidor.GetRecords(QStringLiteral("rapido"), QString(), TParams());
    EXPECT_EQ(rs.RowCount(), 1);
    EXPECT_NE(creadoEn, nullptr);
    EXPECT_NE(creadoEn, QThread::currentThreadId());
    EXPECT_EQ(TServidorLento::destruidoEn, creadoEn) << "the connection must die where it was made";
}

// A cursor is opened on the worker, by a server made and released there, and read on the
// caller's thread after the call; a stop while it opens ends it as a query's.
TEST_F(ServidorEnHiloTest, ACursorIsOpenedOnTheWorkerAndReadAfterwards)
{
    const std::unique_ptr<ICursorFilas> cursor =
        servidor.AbrirCursor(QStringLiteral("rapido"), QString(), TParams());
    EXPECT_NE(creadoEn, QThread::currentThreadId());
    EXPECT_EQ(TServidorLento::destruidoEn, creadoEn);
    ASSERT_EQ(cursor->Filas(), 1);
    TRecordSet bloque;
    // The single row comes in the first block; the second call finds nothing left and returns
    // false.
    ASSERT_TRUE(cursor->Siguiente(bloque));
    EXPECT_EQ(bloque.AsInteger(0, 0), 7);
    EXPECT_FALSE(cursor->Siguiente(bloque));
    // Armed before the call, because AbrirCursor does not return until the opening ends. The timer
    // fires in the caller's event loop during that wait.
    QTimer::singleShot(20, [] { Interrupcion::Solicitar(); });
    EXPECT_THROW(servidor.AbrirCursor(QStringLiteral("lento"), QString(), TParams()), EAbort);
}

TEST_F(ServidorEnHiloTest, TheStopButtonEndsARunningQueryWithAbort)
{
    // The request is made on the caller's thread while the worker polls for it about once a
    // millisecond. The EAbort thrown there must come out of GetRecords here.
    QTimer::singleShot(20, [] { Interrupcion::Solicitar(); });
    EXPECT_THROW(servidor.GetRecords(QStringLiteral("lento"), QString(), TParams()), EAbort);
}

TEST_F(ServidorEnHiloTest, AStopAfterTheQueryEndedStillAborts)
{
    // "rapido" never looks at the request and returns its row, so the EAbort has to come from
    // TServidorEnHilo. It also shows that starting a call does not clear a request made earlier.
    Interrupcion::Solicitar();
    EXPECT_THROW(servidor.GetRecords(QStringLiteral("rapido"), QString(), TParams()), EAbort);
}

TEST_F(ServidorEnHiloTest, TheServersErrorKeepsItsKindAndMessage)
{
    try {
        servidor.GetRecords(QStringLiteral("falla"), QString(), TParams());
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // Only EDatabaseError is caught, so an error of another kind would leave the test body and
        // fail it.
        EXPECT_EQ(e.Message(), QStringLiteral("ZNmIbrax.falla: no such table"));
    }
}

}  // namespace
