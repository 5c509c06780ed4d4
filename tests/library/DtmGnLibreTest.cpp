// SPDX-License-Identifier: Apache-2.0
// The library data module as a whole: its components at creation, the after-connect statements
// of DBGnLibre per driver, and the two settings of the texts file.
#include "library/UGnLibre.h"

#include "../suite/data/RecordingDriver.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/SessionGlobals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Checks the module from creation to destruction: which components it builds and owns, what it
// sends when a connection opens, and how it takes its settings from files. The creation test reads
// the module's internal values through an access template specialised for this tag. Connections
// are opened against a recording driver, so the statements can be compared without a database
// server. The settings tests write small files in a temporary directory and hand them to new
// modules.
struct EtiquetaModulo;
}  // namespace

// Gives the tests read access to the module's state. The tag belongs to the unnamed namespace, so
// a specialisation made in another test file with its own tag does not clash with this one. The
// unnamed namespace is closed around it because a specialisation must stand in the scope of its
// template.
template <>
struct TDtmGnLibreAccesoPrueba<EtiquetaModulo> {
    static bool Cache(const TDtmGnLibre& m) { return m.gBoCacheLogErrores; }
    static int16_t Empresa(const TDtmGnLibre& m) { return m.gSmCodigoEmpresa; }
    static QString Usuario(const TDtmGnLibre& m) { return m.gStCodUsua; }
    static QString Programa(const TDtmGnLibre& m) { return m.gStCodProg; }
    static int32_t Sesion(const TDtmGnLibre& m) { return m.gInRmtLogP; }
    static int32_t Hilo(const TDtmGnLibre& m) { return m.gInRmtThrd; }
    static bool Banderas(const TDtmGnLibre& m) { return m.gBoBanderasAbierto; }
};

namespace {

using Acceso = TDtmGnLibreAccesoPrueba<EtiquetaModulo>;

// Replaces the content of an existing file. The text reaches the disk when the local file object
// is destroyed, so the file can be read as soon as this returns. The function returns void because
// ASSERT_TRUE leaves it with a plain return.
void EscribirArchivo(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(DtmGnLibre, ComponentsAreOwnedAndEmptyAtCreation)
{
    // Created with new so that the test can destroy it midway and look at what remains.
    auto* modulo = new TDtmGnLibre;
    // A guarded pointer becomes null when its object is destroyed, which proves below that the
    // module owns the connection.
    QPointer<TDirectDatabase> db = modulo->DBGnLibre;
    EXPECT_EQ(modulo->objectName(), "DtmGnLibre");
    EXPECT_EQ(TDtmGnLibre::Instancia(), modulo);
    EXPECT_EQ(db->DriverName(), "MSSQL");
    EXPECT_EQ(db->ParamValue("SERVER"), "");
    EXPECT_FALSE(db->Connected());
    // The cast gives the list a single element type, which the loop needs to deduce it.
    for (TDirectQuery* q :
         {modulo->QryGnProgr, modulo->QryGnDlogeCount, modulo->QryGnDlogeIns, modulo->QryUpdGnDloge,
          modulo->QryInsGnDloge, static_cast<TDirectQuery*>(modulo->QryInsGnDlogeCache)}) {
        EXPECT_EQ(q->parent(), modulo) << q->Name().toStdString();
        EXPECT_EQ(q->Connection(), db.data()) << q->Name().toStdString();
        EXPECT_FALSE(q->Active());
    }
    // The statement is compared line by line, so moving a line break counts as a change.
    EXPECT_EQ(modulo->QryGnProgr->SQL().Lines(),
              QStringList({"SELECT COD_PROG", "FROM GN_PROGR",
                           "WHERE UPPER (COD_PROG) = UPPER (:PSTCODPROG)"}));
    EXPECT_EQ(modulo->QryGnProgr->ParamByName("PSTCODPROG").DataType(), ftString);
    EXPECT_EQ(modulo->QryGnDlogeCount->SQL().Count(), 7);
    EXPECT_EQ(modulo->QryGnDlogeCount->ParamByName("PSM_COD_EMPR").DataType(), ftSmallint);
    EXPECT_EQ(modulo->QryGnDlogeCount->ParamByName("PIN_RMT_THRD").DataType(), ftInteger);
    // This query has no statement at creation, so it cannot be run until one is assigned.
    EXPECT_EQ(modulo->QryGnDlogeIns->SQL().Count(), 0);
    EXPECT_EQ(modulo->QryInsGnDlogeCache->SQL().Count(), 6);
    EXPECT_EQ(modulo->QryInsGnDlogeCache->FieldCount(), 11);

    EXPECT_FALSE(modulo->CdsRptErrores->Active());
    EXPECT_EQ(modulo->CdsRptErrores->FieldByName("TXT_ERRO")->Size(), 1024);
    EXPECT_EQ(modulo->CdsRptErrorAux->FieldByName("TEX_EROR")->DataType(), ftMemo);
    EXPECT_EQ(modulo->QryGnDloge->ProviderName(), "DtsPGnDloge");
    EXPECT_EQ(modulo->QryGnDloge->Params().Count(), 3);
    // The name of a fixed field joins the dataset's name and the field's.
    EXPECT_EQ(modulo->QryPais->FieldByName("nom_pais")->Name(), "QryPaisnom_pais");
    EXPECT_EQ(modulo->QryLoca->FieldCount(), 0);

    EXPECT_FALSE(Acceso::Cache(*modulo));
    EXPECT_EQ(Acceso::Empresa(*modulo), 0);
    EXPECT_EQ(Acceso::Usuario(*modulo), "");
    EXPECT_EQ(Acceso::Programa(*modulo), "");
    EXPECT_EQ(Acceso::Sesion(*modulo), 0);
    EXPECT_EQ(Acceso::Hilo(*modulo), 0);
    EXPECT_FALSE(Acceso::Banderas(*modulo));

    delete modulo;
    EXPECT_TRUE(db.isNull());
    // Destroying the module must also clear the shared instance, or later callers would receive a
    // dangling pointer.
    EXPECT_EQ(TDtmGnLibre::Instancia(), nullptr);
}

struct AfterConnectCase {
    const char* Name;
    const char* Driver;
    // The exact statements in the order they must run; an empty list means that none may run.
    QStringList Statements;
};

class AfterConnect : public testing::TestWithParam<AfterConnectCase> {};

TEST_P(AfterConnect, RunsExactlyTheStatementsOfTheDriverCaseBlind)
{
    RecordingDriver::Register();
    // Routes the driver's name to the recording driver, so that opening needs no server. It must
    // happen before Open, while the module still sees the name it chooses its statements by.
    TDirectDatabase::MapDriver(GetParam().Driver, RecordingDriver::Name);
    TDtmGnLibre modulo;
    modulo.DBGnLibre->SetParamValue("DriverID", GetParam().Driver);
    modulo.DBGnLibre->SetParamValue("DATABASE", "recorder");
    // The log is shared by all connections, so entries from earlier cases are dropped just before
    // the opening under test.
    RecordingDriver::Log().clear();
    modulo.DBGnLibre->Open();
    QStringList direct;
    // Keeps executed statements and ignores other entries, then drops the first word, the kind of
    // entry, and keeps the rest with its blanks.
    for (const QString& line : RecordingDriver::Log())
        if (line.startsWith("DIRECT ") || line.startsWith("EXEC "))
            direct << line.section(' ', 1);
    EXPECT_EQ(direct, GetParam().Statements);
}

// Mixed and lower case names check that the driver is matched without regard to case. The date
// format is set as day, month, year for both known drivers, each in its own syntax.
INSTANTIATE_TEST_SUITE_P(
    Drivers, AfterConnect,
    testing::Values(
        AfterConnectCase{"MssqlUpper", "MSSQL", {"SET NOCOUNT OFF", "SET DATEFORMAT dmy"}},
        AfterConnectCase{"MssqlLower", "mssql", {"SET NOCOUNT OFF", "SET DATEFORMAT dmy"}},
        AfterConnectCase{"OraMixed", "Ora", {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"}},
        AfterConnectCase{"Other", "ZREC", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

class TextosFixture : public testing::Test {
protected:
    QTemporaryDir dir;
    // Writes to the same path each time, so a second call in a test replaces the first content;
    // the path must then be assigned again.
    QString Textos(const QByteArray& content)
    {
        const QString path = dir.filePath("Textos.ini");
        EscribirArchivo(path, content);
        return path;
    }
};

TEST_F(TextosFixture, VersionMSSQLReadsTheKeyAnd65OtherwiseNeverRaising)
{
    TDtmGnLibre modulo;
    EXPECT_EQ(modulo.VersionMSSQL(), 65);  // no texts file configured
    modulo.AsignarArchivoTextos(Textos("[VERSION]\nMSSQL=80\n"));
    EXPECT_EQ(modulo.VersionMSSQL(), 80);
    // A value that is not a number counts as a missing one and gives the default instead of an
    // error.
    modulo.AsignarArchivoTextos(Textos("[VERSION]\nMSSQL=A\n"));
    EXPECT_EQ(modulo.VersionMSSQL(), 65);
    modulo.AsignarArchivoTextos(Textos("[VERSION]\nOTRA=80\n"));
    EXPECT_EQ(modulo.VersionMSSQL(), 65);
    modulo.AsignarArchivoTextos(dir.filePath("missing.ini"));
    EXPECT_EQ(modulo.VersionMSSQL(), 65);
}

TEST_F(TextosFixture, FechaServidorFormatsWithThePatternOrRaises)
{
    TDtmGnLibre modulo;
    const TDateTime fecha = EncodeDate(2024, 12, 31);
    // In this pattern mm is the month, as the expected text with 12 shows.
    modulo.AsignarArchivoTextos(Textos("[FormatoFechaServidor]\nFormato=yyyy-mm-dd\n"));
    EXPECT_EQ(modulo.FechaServidor(fecha), "2024-12-31");
    // An empty pattern and a missing section must fail alike. Unlike the version, the date format
    // has no default, since a guessed one could swap day and month unnoticed.
    for (const QByteArray& content :
         {QByteArray("[FormatoFechaServidor]\nFormato=\n"), QByteArray("[OTRA]\nFormato=yy\n")}) {
        modulo.AsignarArchivoTextos(Textos(content));
        try {
            modulo.FechaServidor(fecha);
            ADD_FAILURE() << "no error for " << content.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "No se ha configurado un formato para fecha de servidor");
        }
    }
}

TEST_F(TextosFixture, ConfigurationGivesTheTextsFileAndTheLibraryAlias)
{
    Textos("[VERSION]\nMSSQL=90\n");
    EscribirArchivo(dir.filePath("a.sqlite"), "");   // an alias names an existing database
    // The texts file and the database are named without a path in it and are found beside it, in
    // the temporary directory.
    const QString ini = dir.filePath("zelmor.ini");
    EscribirArchivo(ini,
                    "[Zelmor]\nTextsFile=Textos.ini\nLibraryAlias=LIBRE\n"
                    "[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=a.sqlite\n"
                    "[Alias:LIBRE]\nDriverID=PG\nSERVER=db1\nDATABASE=suite\n"
                    "USER_NAME=zel\n");
    TDtmGnLibre modulo;
    // The session's alias also exists in the file, so the PG driver below shows that LibraryAlias
    // takes precedence over it.
    gStAliasCnx = "ZELMOR";
    // The password comes as a separate argument and ends up among the connection's parameters; the
    // file holds none.
    modulo.AsignarConfiguracion(TConfiguration::Load(ini), "secreto");
    EXPECT_EQ(modulo.VersionMSSQL(), 90);
    EXPECT_EQ(modulo.DBGnLibre->DriverName(), "PG");
    EXPECT_EQ(modulo.DBGnLibre->ParamValue("SERVER"), "db1");
    EXPECT_EQ(modulo.DBGnLibre->ParamValue("PASSWORD"), "secreto");

    // Without the key the session's alias; an alias the file lacks leaves the connection unset.
    EscribirArchivo(ini, "[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=a.sqlite\n");
    // A new module for each case, so that no setting from the case before can explain the result.
    TDtmGnLibre otro;
    otro.AsignarConfiguracion(TConfiguration::Load(ini));
    EXPECT_EQ(otro.DBGnLibre->DriverName(), "SQLite");
    gStAliasCnx = "NINGUNO";
    TDtmGnLibre tercero;
    tercero.AsignarConfiguracion(TConfiguration::Load(ini));
    // The driver is still the one the module has at creation, and the unknown alias raises
    // nothing.
    EXPECT_EQ(tercero.DBGnLibre->DriverName(), "MSSQL");
    // The alias is global, so it is cleared for the tests that run later in the same process.
    gStAliasCnx.clear();
}

}  // namespace
