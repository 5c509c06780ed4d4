// SPDX-License-Identifier: Apache-2.0
#include "BaseFixture.h"
#include "InfoProcesoFalso.h"

#include "interface/DNmIbrax.h"
#include "interface/GeneradorInterfaz.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "suite/data/ConsultasAnticipadas.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QString Esperado = QStringLiteral(ZELMOR_SOURCE_DIR "/tests/interface/fixtures/interfaz-340.txt");

QByteArray Bytes(const QString& path)
{
    // A file that cannot be opened reads as empty, so a missing output shows up as a difference in
    // the comparison and not as an exception.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file as lines, each with its CR LF, so a mismatch shows the line that differs.
std::vector<std::string> Lineas(const QByteArray& bytes)
{
    std::vector<std::string> lineas;
    // Splitting at the line feed leaves the carriage return on each piece, and a file that ends in
    // CR LF gives one last empty piece.
    for (const QByteArray& l : bytes.split('\n'))
        lineas.push_back(l.toStdString());
    return lineas;
}

// The first n lines of the golden file, with their line ends.
QByteArray Primeras(int n)
{
    const QByteArray todo = Bytes(Esperado);
    qsizetype fin = 0;
    // Each turn moves just past the next CR LF: in "ab\r\ncd\r\n" the first is at 2, so fin
    // becomes 4. n must not exceed the number of lines, because a failed search gives -1 and fin
    // would fall back to 1.
    for (int i = 0; i < n; ++i)
        fin = todo.indexOf("\r\n", fin) + 2;
    return todo.left(fin);
}

// The generator on a fixture database, through the in-process application server.
class Generador {
public:
    // `envolver`, when given, stands between the generator and the server.
    explicit Generador(const QStringList& parametros,
                       const std::function<std::shared_ptr<IAppServer>(
                           std::shared_ptr<IAppServer>)>& envolver = {})
    {
        conexion.SetServer(envolver ? envolver(ServidorLocal(parametros))
                                    : ServidorLocal(parametros));
        dtm.SetConexion(&conexion);
    }

    int Abrir(std::int32_t empresa = 340)
    {
        generador = std::make_unique<TGeneradorInterfaz>(dtm, empresa, TFormatSettings::ColombianSpanish());
        PrepararQryNmIbrax(*dtm.QryNmIbrax, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31),
                           empresa);
        return generador->AbrirAgrupado(dtm.QryNmIbrax->CommandText(), EncodeDate(2026, 1, 1),
                                        EncodeDate(2026, 1, 31));
    }

    TResultadoInterfaz Generar(const QString& archivo)
    {
        // The generator receives a function and not a receiver, so it chooses when to create it.
        // It also owns what it gets, so it is handed a wrapper while info stays here for the
        // checks.
        return generador->Generar(archivo, QStringLiteral("windows-1252"), [this] {
            return std::unique_ptr<IInfoProceso>(new TInfoProcesoRef(info));
        });
    }

    // Lets the test keep the receiver after the generator releases its wrapper.
    struct TInfoProcesoRef : IInfoProceso {
        explicit TInfoProcesoRef(TInfoProcesoFalso& i) : r(i) {}
        TInfoProcesoFalso& r;
        void Inicializar(std::int32_t n, bool b) override { r.Inicializar(n, b); }
        void MensajeDelProceso(const QString& v) override { r.MensajeDelProceso(v); }
        void UltimoError(const QString& v) override { r.UltimoError(v); }
        void NombreItemActual(const QString& v) override { r.NombreItemActual(v); }
        void NombreItemActual(const QString& v, std::int32_t n) override { r.NombreItemActual(v, n); }
        void EmpleadoActual(long double i, const QString& v) override { r.EmpleadoActual(i, v); }
        void EmpleadoActual(long double i, const QString& v, std::int32_t n) override
        {
            r.EmpleadoActual(i, v, n);
        }
        void ItemActualTerminado() override { r.ItemActualTerminado(); }
        void EmpleadoActualTerminado() override { r.EmpleadoActualTerminado(); }
        void EmpleadoActualTerminado(std::int32_t n) override { r.EmpleadoActualTerminado(n); }
        void Finalizar() override { r.Finalizar(); }
        bool ContinuarProceso() const override { return r.ContinuarProceso(); }
        void SetContinuarProceso(bool v) override { r.SetContinuarProceso(v); }
    };

    // Declared before the module that points to it, so it is destroyed after that module.
    TRemoteConnection conexion;
    TDtmNmIbrax dtm;
    std::unique_ptr<TGeneradorInterfaz> generador;
    TInfoProcesoFalso info;
};

QStringList ParametrosSqlite(const QString& db)
{
    return {QStringLiteral("DriverID=SQLite"), QStringLiteral("DATABASE=") + db};
}

// A server with a long way to it, as the generator sees one: it takes anticipated opens and
// counts which of the later name lookups were among them.
class TServidorAnticipado : public IAppServer, public IConsultasAnticipadas {
public:
    explicit TServidorAnticipado(std::shared_ptr<IAppServer> real) : real_(std::move(real)) {}

    void Anticipar(const std::vector<TConsulta>& consultas) override
    {
        ++Anticipaciones;
        Anticipadas = consultas;
    }
    TRecordSet GetRecords(const QString& proveedor, const QString& texto,
                          const TParams& parametros) override
    {
        static const QStringList Busquedas{"DtsPNmConce", "DtsPNmNcipr", "DtsPGnCcost",
                                           "DtsPNmTnomi"};
        if (Busquedas.contains(proveedor))
            ++(Anticipada(proveedor, texto, parametros) ? Aciertos : Fallos);
        return real_->GetRecords(proveedor, texto, parametros);
    }
    int CallMethod(const QString& metodo, QVector<Variant>& args) override
    {
        return real_->CallMethod(metodo, args);
    }

    int Anticipaciones = 0, Aciertos = 0, Fallos = 0;
    std::vector<TConsulta> Anticipadas;

private:
    bool Anticipada(const QString& proveedor, const QString& texto, const TParams& p) const
    {
        return std::any_of(Anticipadas.begin(), Anticipadas.end(), [&](const TConsulta& c) {
            if (c.Proveedor != proveedor || c.Texto != texto ||
                c.Parametros.Count() != p.Count())
                return false;
            for (int i = 0; i < p.Count(); ++i)
                if (c.Parametros[i].Name() != p[i].Name() ||
                    c.Parametros[i].DataType() != p[i].DataType() ||
                    c.Parametros[i].ParamType() != p[i].ParamType() ||
                    c.Parametros[i].Value().kind() != p[i].Value().kind() ||
                    !Variant::Equals(c.Parametros[i].Value(), p[i].Value()))
                    return false;
            return true;
        });
    }

    std::shared_ptr<IAppServer> real_;
};

class GeneradorInterfazTest : public testing::Test {
protected:
    // Members are initialised in the order declared, and both the database and the output path
    // need the folder, so it has to stay first.
    QTemporaryDir dir;
    QString db = CrearBaseSqlite(dir);
    QString salida = dir.filePath(QStringLiteral("interfaz.txt"));
};

TEST_F(GeneradorInterfazTest, WritesTheGoldenFileByteForByte)
{
    Generador g(ParametrosSqlite(db));
    ASSERT_EQ(g.Abrir(), 10);
    const TResultadoInterfaz r = g.Generar(salida);
    EXPECT_EQ(Lineas(Bytes(salida)), Lineas(Bytes(Esperado)));
    EXPECT_EQ(Bytes(salida), Bytes(Esperado));
    EXPECT_EQ(r.Lineas, 9);
    EXPECT_FALSE(r.Detenido);
    EXPECT_EQ(r.PorCodigo.value(QStringLiteral("JF")).Lineas, 4);
    // The totals are converted to double for the comparison; 111.0 and 50.25 are exact in binary,
    // so the conversion adds no rounding to the expected values.
    EXPECT_DOUBLE_EQ(double(r.PorCodigo.value(QStringLiteral("JF")).Debitos), 111.0);
    EXPECT_DOUBLE_EQ(double(r.PorCodigo.value(QStringLiteral("JF")).Creditos), 50.25);
}

// Over a connection that takes several opens in one round trip, every name lookup of the run
// is anticipated once, before the first, exactly as it is then asked; the file stays the same.
TEST_F(GeneradorInterfazTest, TheNameLookupsAreAnticipatedExactlyAsTheyAreAsked)
{
    std::shared_ptr<TServidorAnticipado> servidor;
    Generador g(ParametrosSqlite(db), [&](std::shared_ptr<IAppServer> real) {
        servidor = std::make_shared<TServidorAnticipado>(std::move(real));
        return servidor;
    });
    ASSERT_EQ(g.Abrir(), 10);
    g.Generar(salida);
    EXPECT_EQ(Bytes(salida), Bytes(Esperado));
    EXPECT_EQ(servidor->Anticipaciones, 1);
    EXPECT_EQ(servidor->Fallos, 0);
    EXPECT_GT(servidor->Aciertos, 0);
    // Also the codes of the row left out: a name too many costs nothing wrong.
    EXPECT_GE(int(servidor->Anticipadas.size()), servidor->Aciertos);
}

TEST_F(GeneradorInterfazTest, Regression_UnknownTipContIsLeftOutAndReported)
{
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    const TResultadoInterfaz r = g.Generar(salida);
    EXPECT_EQ(r.Omitidas, 1);
    ASSERT_EQ(g.info.Errores.size(), 1);
    EXPECT_TRUE(g.info.Errores[0].contains(QStringLiteral("'X'")));
    EXPECT_FALSE(Bytes(salida).contains("999999"));
}

// A text in a 16-bit code column ended the run with "Could not convert variant of type
// (UnicodeString) into type (Int64)", naming neither row nor column. It is a data error: the row
// is left out and reported with its account and document, the others are written.
TEST_F(GeneradorInterfazTest, Regression_TextInACodeColumnStoppedTheRunInEnglish)
{
    for (const char* columna : {"COD_IPRO", "COD_CONC", "COD_CCOS"}) {
        SCOPED_TRACE(columna);
        QTemporaryDir aqui;
        const QString base = CrearBaseSqlite(aqui);
        EjecutarScriptSqlite(base, QStringLiteral("UPDATE NM_NCMOV SET %1 = 'x' WHERE rowid = "
                                                  "(SELECT MIN(rowid) FROM NM_NCMOV "
                                                  "WHERE TIP_CONT <> 'X');")
                                       .arg(QLatin1String(columna)));
        Generador g(ParametrosSqlite(base));
        g.Abrir();
        const TResultadoInterfaz r = g.Generar(aqui.filePath(QStringLiteral("interfaz.txt")));
        EXPECT_EQ(r.Omitidas, 2);
        EXPECT_EQ(r.Lineas, 8);
        const auto error = std::find_if(g.info.Errores.begin(), g.info.Errores.end(),
                                        [&](const QString& e) { return e.contains(QLatin1String(columna)); });
        ASSERT_NE(error, g.info.Errores.end());
        EXPECT_TRUE(error->contains(QStringLiteral("'x' no es un número"))) << error->toStdString();
        EXPECT_TRUE(error->contains(QStringLiteral("cuenta "))) << error->toStdString();
        EXPECT_TRUE(error->contains(QStringLiteral("documento "))) << error->toStdString();
    }
}

// The summary counts the control characters the file holds as blanks; a row left out holds none.
TEST_F(GeneradorInterfazTest, Regression_ControlCharactersOfARowLeftOutWereCounted)
{
    // Puts a tab inside the document number of the row with type 'X' alone, the one that never
    // reaches the file, so the count must stay at 0.
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET NRO_DOCU = '1' || char(9) || '2' "
                                            "WHERE TIP_CONT = 'X';"));
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    const TResultadoInterfaz r = g.Generar(salida);
    EXPECT_EQ(r.Omitidas, 1);
    EXPECT_EQ(r.ValoresConControl, 0);
}

// The grouped rows a block at a time, as a year's come: the same file, the progress over all
// the rows, a stop in a later block keeps exactly the lines before it, and a second run of the
// same open query (the form's summary, then the file) starts from the first block again.
TEST_F(GeneradorInterfazTest, ABlockAtATimeGivesTheSameFileAndStopsWhereAsked)
{
    for (const int porBloque : {1, 3, 4, 10}) {
        SCOPED_TRACE(testing::Message() << porBloque << " rows a block");
        const auto enTrozos = [porBloque](std::shared_ptr<IAppServer> s) {
            return EnTrozos(std::move(s), porBloque);
        };
        Generador g(ParametrosSqlite(db), enTrozos);
        ASSERT_EQ(g.Abrir(), 10);
        g.Generar(dir.filePath(QStringLiteral("resumen.txt")));
        const TResultadoInterfaz r = g.Generar(salida);
        EXPECT_EQ(Bytes(salida), Bytes(Esperado));
        EXPECT_EQ(Bytes(dir.filePath(QStringLiteral("resumen.txt"))), Bytes(Esperado));
        EXPECT_EQ(r.Lineas, 9);
        EXPECT_EQ(g.info.Llamadas.value(0), QStringLiteral("Inicializar(10,1)"));
        EXPECT_EQ(g.info.Terminados, 20);

        Generador detenido(ParametrosSqlite(db), enTrozos);
        detenido.info.DetenerTras = 5;
        detenido.Abrir();
        const TResultadoInterfaz d = detenido.Generar(dir.filePath(QStringLiteral("detenido.txt")));
        EXPECT_TRUE(d.Detenido);
        EXPECT_EQ(Bytes(d.Parcial), Primeras(d.Lineas));
        EXPECT_EQ(d.Lineas + d.Omitidas, 5);
    }
}

TEST_F(GeneradorInterfazTest, ReportsToTheWindowInOrder)
{
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    g.Generar(salida);
    const QStringList& l = g.info.Llamadas;
    ASSERT_GE(l.size(), 4);
    // The total announced is that of the grouped rows, before it is known that one will be left
    // out.
    EXPECT_EQ(l[0], QStringLiteral("Inicializar(10,1)"));
    EXPECT_EQ(l[1], QStringLiteral("Mensaje(Generando Interfaz Contable...)"));
    EXPECT_EQ(l[2], QStringLiteral("Empleado(0,510506)"));
    EXPECT_EQ(l[3], QStringLiteral("Terminado"));
    EXPECT_EQ(l.last(), QStringLiteral("Finalizar"));
    // The row left out is also reported as finished, 9 + 1, so the progress reaches the total
    // announced.
    EXPECT_EQ(g.info.Terminados, 10);
}

TEST_F(GeneradorInterfazTest, Regression_StopReplacedTheOldFileWithTheLinesSoFar)
{
    {
        QFile viejo(salida);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("el mes pasado\r\n");
    }
    Generador g(ParametrosSqlite(db));
    g.info.DetenerTras = 3;
    g.Abrir();
    const TResultadoInterfaz r = g.Generar(salida);
    EXPECT_TRUE(r.Detenido);
    EXPECT_EQ(r.Lineas, 3);
    EXPECT_EQ(Bytes(salida), QByteArray("el mes pasado\r\n"));
    EXPECT_EQ(r.Parcial, salida + SufijoIncompleto);
    EXPECT_EQ(Bytes(r.Parcial), Primeras(3));
}

TEST_F(GeneradorInterfazTest, Regression_ErrorPartWayReplacedTheOldFile)
{
    // This value makes the row fail to convert in the middle of the run, after some lines have
    // been produced.
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET CAM_RELA = 'Q1' WHERE RMT_MOVI = 9;"));
    {
        QFile viejo(salida);
        // Last month's file has to exist beforehand, so that the test can tell whether the failed
        // run touched it.
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("el mes pasado\r\n");
    }
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    try {
        g.Generar(salida);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(salida + SufijoIncompleto)) << e.Message().toStdString();
    }
    EXPECT_EQ(Bytes(salida), QByteArray("el mes pasado\r\n"));
    // The "JP" row is the eighth: the seven lines before it are kept beside the file.
    EXPECT_EQ(Bytes(salida + SufijoIncompleto), Primeras(7));
    // The receiver is closed even when the run ends in an exception; otherwise the progress window
    // would be left waiting.
    EXPECT_EQ(g.info.Llamadas.last(), QStringLiteral("Finalizar"));
}

TEST_F(GeneradorInterfazTest, Regression_OtherCompanysMovementsWereWritten)
{
    // A movement of company 341 in the range, with its own concept name.
    EjecutarScriptSqlite(db, QStringLiteral(
        "INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC) VALUES (341, 1, 'OTRA EMPRESA');"
        "INSERT INTO NM_NCMOV (RMT_MOVI, COD_EMPR, TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,"
        " NAT_TRAN, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA)"
        " VALUES (99, 341, 'A', 'U9', '999999', '01', 1, 'D', '', '2026-01-02 00:00:00', 1, 1,"
        " 'OTRA', '99', 10, '1');"));
    Generador g(ParametrosSqlite(db));
    EXPECT_EQ(g.Abrir(340), 10);
    g.Generar(salida);
    EXPECT_EQ(Bytes(salida), Bytes(Esperado));
    // The movement query, the grid's, carries the condition too; its design text is unchanged
    // up to the first blank line.
    g.dtm.QryNmIbrax->Open();
    // 11 movements make up the 10 groups. Without the company condition the row just inserted for
    // 341 would be counted too.
    EXPECT_EQ(g.dtm.QryNmIbrax->RecordCount(), 11);
    // Index 5 is the sixth line of the text: the condition goes in just before the line that holds
    // a single blank.
    EXPECT_EQ(g.dtm.QryNmIbrax->SQL()[5], SCondicionEmpresa);
    EXPECT_EQ(g.dtm.QryNmIbrax->SQL()[6], QStringLiteral(" "));

    Generador otra(ParametrosSqlite(db));
    EXPECT_EQ(otra.Abrir(341), 1);
    otra.Generar(salida);
    EXPECT_TRUE(Bytes(salida).contains("OTRA EMPRESA"));
    EXPECT_EQ(Bytes(salida).count("\r\n"), 1);
}

TEST_F(GeneradorInterfazTest, Regression_CompanyBeyond16BitsWrappedInTheLookups)
{
    Generador g(ParametrosSqlite(db));
    // The lookups take the company as a 16-bit parameter. Cut to 16 bits, 65876 becomes 65876 -
    // 65536 = 340, a real company, and its names would be used unnoticed. The other two are the
    // first values outside the range on either side, -32768 to 32767.
    for (const std::int32_t empresa : {65876, 32768, -32769})
        EXPECT_THROW(g.Abrir(empresa), EConvertError) << empresa;
}

TEST_F(GeneradorInterfazTest, UnwritableFileRaisesBeforeTheWindowAndKeepsNothing)
{
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    // The output is tried before the receiver gets its first call, so a bad path shows no progress
    // window.
    EXPECT_THROW(g.Generar(dir.filePath(QStringLiteral("no-such-folder/x.txt"))), EInOutError);
    EXPECT_TRUE(g.info.Llamadas.isEmpty());
}

TEST_F(GeneradorInterfazTest, Regression_LinkedOutputWasReplacedByAPlainFile)
{
    const QString destino = dir.filePath(QStringLiteral("destino.txt"));
    const QString enlace = dir.filePath(QStringLiteral("enlace.txt"));
    {
        QFile viejo(destino);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    }
    // Replacing the output by renaming a finished file over this path would put a plain file where
    // the link was. The link must survive and the lines must land in its target.
    ASSERT_TRUE(QFile::link(destino, enlace));
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    g.Generar(enlace);
    EXPECT_TRUE(QFileInfo(enlace).isSymLink());
    EXPECT_EQ(Bytes(destino), Bytes(Esperado));
}

TEST_F(GeneradorInterfazTest, Regression_FolderAsOutputFailedOnlyAfterTheWholeRun)
{
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    EXPECT_THROW(g.Generar(dir.path()), EInOutError);
    EXPECT_TRUE(g.info.Llamadas.isEmpty());
    // The check comes before any partial file is created, so nothing is left beside the folder
    // either.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral(".incompleto")));
}

TEST_F(GeneradorInterfazTest, RangeWithoutRowsOpensNothing)
{
    Generador g(ParametrosSqlite(db));
    // Made by hand because Abrir always asks for January 2026, and this range must have no rows.
    g.generador = std::make_unique<TGeneradorInterfaz>(g.dtm, 340, TFormatSettings::English());
    EXPECT_EQ(g.generador->AbrirAgrupado(g.dtm.QryNmIbrax->CommandText(), EncodeDate(2025, 1, 1),
                                         EncodeDate(2025, 12, 31)),
              0);
}

TEST_F(GeneradorInterfazTest, OtherCompanyCodesEveryNRowJN)
{
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET COD_EMPR = 341;"));
    Generador g(ParametrosSqlite(db));
    g.Abrir(341);
    g.Generar(salida);
    const QByteArray bytes = Bytes(salida);
    // Matching the line end before the code counts it only at the start of a line; the first line
    // has no line end before it, so startsWith adds it as 1.
    EXPECT_EQ(bytes.count("\r\nJN%") + bytes.startsWith("JN%"), 4);
    EXPECT_FALSE(bytes.contains("\r\nJS%"));
    EXPECT_FALSE(bytes.contains("\r\nLQ%"));
}

// Lines without field 15 (the per-code number, which follows the server's row order).
QStringList SinNumeroDeLinea(const QByteArray& bytes)
{
    // Latin-1 maps each byte to one character, so no byte is lost or merged before the comparison.
    QStringList lineas = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& l : lineas) {
        QStringList campos = l.split(QLatin1Char('%'));
        // Field 15 is at index 14, so each line needs at least 15 fields.
        campos.removeAt(14);
        l = campos.join(QLatin1Char('%'));
    }
    // The servers may return the rows in different orders; sorted, the two lists are equal when
    // they hold the same lines, repeated ones included.
    std::sort(lineas.begin(), lineas.end());
    return lineas;
}

TEST(GeneradorInterfazPostgres, GivesTheSameLinesAsSqlite)
{
    const QStringList parametros = CrearBasePostgres();
    if (parametros.isEmpty())
        GTEST_SKIP() << "no PostgreSQL server in this run (ZELMOR_PG_HOST unset)";
    QTemporaryDir dir;
    const QString salida = dir.filePath(QStringLiteral("interfaz.txt"));
    Generador g(parametros);
    ASSERT_EQ(g.Abrir(), 10);
    g.Generar(salida);
    EXPECT_EQ(SinNumeroDeLinea(Bytes(salida)), SinNumeroDeLinea(Bytes(Esperado)));
}

}  // namespace

namespace {

// Most rows' lines are built from their bytes; a row with a text outside plain ASCII takes the
// other road, and its line must be the one the rules give all the same.
TEST_F(GeneradorInterfazTest, ARowWithATextOutsideAsciiGetsTheSameLineByTheOtherRoad)
{
    // The escape takes exactly four digits, so the value is 1, Ñ and 3: three characters, as UTF-8
    // in the database.
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET NRO_DOCU = '1\u00d13' WHERE RMT_MOVI = 1;"));
    Generador g(ParametrosSqlite(db));
    g.Abrir();
    g.Generar(salida);
    QByteArray esperado = Bytes(Esperado);
    ASSERT_TRUE(esperado.startsWith("JF%12300000%"));
    // In windows-1252 Ñ is the single byte D1, so the field keeps its 8 characters, zeros
    // included, and both texts are 12 bytes long. The literal is split because a hexadecimal
    // escape would otherwise swallow the digits that follow it.
    esperado.replace(0, 12, "JF%1\xd1" "300000%");
    EXPECT_EQ(Bytes(salida), esperado);
}

}  // namespace
