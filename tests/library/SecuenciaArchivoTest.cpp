// SPDX-License-Identifier: Apache-2.0
// Sequenced output file names and ArchivoenUso, on real files in a temporary folder; "held
// open" is a child process with the file open.
#include "library/UGnLibre.h"

#include "library/files/ArchivoEnUso.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder must already exist. ASSERT_TRUE leaves only this helper, so after a failure the
// calling test is marked failed but keeps running.
void Crear(const QString& pStRuta)
{
    QFile f(pStRuta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pStRuta.toStdString();
}

// A child process that keeps the file open (for appending) until it is stopped.
class Retenedor {
public:
    explicit Retenedor(const QString& pStRuta)
    {
        // The path travels as $0, so the shell needs no quoting for it. The text "listo" is
        // printed only after descriptor 3 is open. The final exec turns the shell itself into
        // sleep, so killing this one process closes the file; a separate sleep child would outlive
        // the shell and keep it open.
        proceso_.start(QStringLiteral("sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("exec 3>>\"$0\"; echo listo; exec sleep 30"), pStRuta});
        // False if the shell could not open the file or gave no answer in ten seconds. Tests must
        // check Listo() before relying on the file being held.
        listo_ = proceso_.waitForReadyRead(10000);
    }
    ~Retenedor() { Soltar(); }
    bool Listo() const { return listo_; }
    void Soltar()
    {
        // Lets Soltar run twice, once from a test and again from the destructor.
        if (proceso_.state() == QProcess::NotRunning) return;
        proceso_.kill();
        // The descriptor stays open until the process has really ended, so returning right after
        // kill() would let the next check still see the file in use.
        proceso_.waitForFinished(5000);
    }

private:
    QProcess proceso_;
    bool listo_ = false;
};

class SecuenciaArchivo : public testing::Test {
protected:
    QString Ruta(const QString& pStNombre) const { return carpeta.filePath(pStNombre); }
    QTemporaryDir carpeta;
};

struct CasoNombre {
    const char* Nombre;
    const char* Deseado;
    std::vector<const char*> Existentes;
    // When true, a numbered file that already exists may be returned, provided nobody has it open.
    bool UsarExistente;
    const char* Esperado;
};

TEST_F(SecuenciaArchivo, NumberedNameRules)
{
    // The number goes before the last dot of the file name, and a dot in the folder part does not
    // count as an extension. Without reuse the first unused number wins, so 001 and 003 give 002.
    const CasoNombre casos[] = {
        {"NoFiles", "nomina.txt", {}, false, "nomina_001.txt"},
        {"WantedNameItselfIsNeverReturned", "nomina.txt", {"nomina.txt"}, true, "nomina_001.txt"},
        {"OnePresent", "nomina.txt", {"nomina_001.txt"}, false, "nomina_002.txt"},
        {"OnePresentReusable", "nomina.txt", {"nomina_001.txt"}, true, "nomina_001.txt"},
        {"GapIsFilled",
         "nomina.txt",
         {"nomina_001.txt", "nomina_003.txt"},
         false,
         "nomina_002.txt"},
        {"NoExtension", "datos", {}, false, "datos_001"},
        {"SeveralDots", "resumen.2024.txt", {}, false, "resumen.2024_001.txt"},
        {"DotInFolderOnly", "sub.dir/datos", {}, false, "sub.dir/datos_001"},
    };
    for (const CasoNombre& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        // A folder per case, so that files of an earlier row do not take up numbers in the next
        // one.
        QTemporaryDir aqui;
        QDir().mkpath(aqui.filePath("sub.dir"));
        for (const char* e : caso.Existentes) Crear(aqui.filePath(e));
        EXPECT_EQ(
            TDtmGnLibre::GenerarSecuenciaArchivo(aqui.filePath(caso.Deseado), caso.UsarExistente),
            aqui.filePath(caso.Esperado));
    }
}

TEST_F(SecuenciaArchivo, After999PresentComes1000)
{
    // The precision .3 is a minimum width: it pads 1 to 001 but does not limit 1000, the name
    // expected next.
    for (int n = 1; n <= 999; ++n) Crear(Ruta(QString::asprintf("nomina_%.3d.txt", n)));
    EXPECT_EQ(TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("nomina.txt"), false),
              Ruta("nomina_1000.txt"));
}

TEST_F(SecuenciaArchivo, AFileHeldOpenIsNotReused)
{
    Crear(Ruta("nomina_001.txt"));
    // Reuse is allowed below, so without this holder the answer would be nomina_001.txt.
    Retenedor retenedor(Ruta("nomina_001.txt"));
    ASSERT_TRUE(retenedor.Listo());
    EXPECT_EQ(TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("nomina.txt"), true),
              Ruta("nomina_002.txt"));
}

// With pBoUseExist a dangling link was handed out as a reusable name: ArchivoenUso finds no file
// behind it, and the caller's file would have been written at the link's target.
TEST_F(SecuenciaArchivo, Regression_DanglingLinkWasReusable)
{
    ASSERT_TRUE(QFile::link(Ruta("fuera/no_existe.txt"), Ruta("nomina_001.txt")));
    EXPECT_EQ(TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("nomina.txt"), true),
              Ruta("nomina_002.txt"));

    // Every random name but one a dangling link: the free one is found, no link is handed out.
    for (int n = 0; n < 100; ++n)
        if (n != 7)
            ASSERT_TRUE(QFile::link(Ruta("fuera/no_existe.log"),
                                    Ruta(QString::asprintf("errores%03d.log", n))));
    QString elegido;
    TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("errores"), "log", elegido);
    EXPECT_EQ(elegido, Ruta("errores007.log"));
}

TEST_F(SecuenciaArchivo, MissingFolderGivesTheFirstCandidate)
{
    EXPECT_EQ(TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("no/existe/n.txt"), false),
              Ruta("no/existe/n_001.txt"));
}

TEST_F(SecuenciaArchivo, RandomNameHasThreeDigitsFrom000To099)
{
    // The folder path is escaped because it may hold characters with a meaning in a regular
    // expression.
    const QRegularExpression forma(QStringLiteral("^%1errores0[0-9][0-9]\\.log$")
                                       .arg(QRegularExpression::escape(carpeta.path() + "/")));
    // The name is random, so one draw could match the pattern by luck.
    for (int i = 0; i < 20; ++i) {
        QString nombre;
        TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("errores"), "log", nombre);
        EXPECT_TRUE(forma.match(nombre).hasMatch()) << nombre.toStdString();
        EXPECT_FALSE(QFile::exists(nombre));  // nothing is created
    }
}

TEST_F(SecuenciaArchivo, RandomNameReusesAWritableFileOrSkipsABusyOne)
{
    // All hundred names exist; only errores042.log is writable and free.
    for (int n = 0; n < 100; ++n) {
        const QString nombre = Ruta(QString::asprintf("errores%03d.log", n));
        if (n == 42)
            Crear(nombre);
        else
            QDir().mkpath(nombre);  // a folder cannot be opened for writing
    }
    QString elegido;
    TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("errores"), "log", elegido);
    EXPECT_EQ(elegido, Ruta("errores042.log"));

    // When every name is busy the search ends with an error instead of looping for ever.
    QDir().remove(Ruta("errores042.log"));
    // Turning the last usable name into a folder leaves all hundred impossible to open for
    // writing.
    QDir().mkpath(Ruta("errores042.log"));
    try {
        TDtmGnLibre::GenerarSecuenciaArchivo(Ruta("errores"), "log", elegido);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Error GenerarSecuenciaArchivo: ")) << e.what();
    }
}

TEST_F(SecuenciaArchivo, ArchivoenUsoTrueOnlyWhileAnotherProcessHoldsTheFile)
{
    EXPECT_FALSE(TDtmGnLibre::ArchivoenUso(Ruta("falta.txt")));
    Crear(Ruta("datos.txt"));
    EXPECT_FALSE(TDtmGnLibre::ArchivoenUso(Ruta("datos.txt")));
    {
        Retenedor retenedor(Ruta("datos.txt"));
        ASSERT_TRUE(retenedor.Listo());
        EXPECT_TRUE(TDtmGnLibre::ArchivoenUso(Ruta("datos.txt")));
        // Released explicitly so that the change from true to false is seen on the same file
        // within the block.
        retenedor.Soltar();
        EXPECT_FALSE(TDtmGnLibre::ArchivoenUso(Ruta("datos.txt")));
    }
    QDir().mkpath(Ruta("carpeta"));
    EXPECT_TRUE(TDtmGnLibre::ArchivoenUso(Ruta("carpeta")));  // cannot be opened for writing
}

TEST_F(SecuenciaArchivo, OurOwnOpenDescriptorAlsoCounts)
{
    Crear(Ruta("propio.txt"));
    QFile abierto(Ruta("propio.txt"));
    // Opening for reading is enough to count as use, even within this same process.
    ASSERT_TRUE(abierto.open(QIODevice::ReadOnly));
    EXPECT_TRUE(TDtmGnLibre::ArchivoenUso(Ruta("propio.txt")));
}

// The look through /proc, which answers when the kernel grants no lease (another user's file).
TEST_F(SecuenciaArchivo, ProcessScanSeesAChildsDescriptorButNotTheOneLeftOut)
{
    Crear(Ruta("visto.txt"));
    // O_CLOEXEC keeps the child started below from inheriting this descriptor, so the later hit
    // comes from the file the child opened itself.
    const int fd = open(QFile::encodeName(Ruta("visto.txt")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(ArchivoEnUso::AbiertoEnProcesos(Ruta("visto.txt"), fd));
    {
        Retenedor retenedor(Ruta("visto.txt"));
        ASSERT_TRUE(retenedor.Listo());
        EXPECT_TRUE(ArchivoEnUso::AbiertoEnProcesos(Ruta("visto.txt"), fd));
    }
    // The holder's destructor has waited for the child to end, so only the excluded fd remains.
    EXPECT_FALSE(ArchivoEnUso::AbiertoEnProcesos(Ruta("visto.txt"), fd));
    EXPECT_TRUE(ArchivoEnUso::AbiertoEnProcesos(Ruta("visto.txt")));  // fd itself counts
    close(fd);
    EXPECT_FALSE(ArchivoEnUso::AbiertoEnProcesos(Ruta("falta.txt")));
}

}  // namespace
