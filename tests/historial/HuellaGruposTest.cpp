// SPDX-License-Identifier: Apache-2.0
// A run's record, fingerprint and manifest on the interface's fixture database, and the
// verification of a recorded run against the database as it is now.
#include "BaseFixture.h"
#include "InfoProcesoFalso.h"

#include "historial/HistorialInterfaz.h"
#include "historial/Manifiesto.h"
#include "interface/DNmIbrax.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "progress/InfoProcesoPrestado.h"
#include "suite/data/MemoryDataSet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>

#include <map>

#include <gtest/gtest.h>

namespace {

QByteArray Sha(const QString& archivo)
{
    QFile f(archivo);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// January of company 340 on the fixture, through the in-process application server.
class Corrida {
public:
    // filasPorBloque: the grouped rows come in blocks of that many (0: all at once).
    explicit Corrida(const QString& db, int filasPorBloque = 0)
    {
        auto servidor = ServidorLocal({QStringLiteral("DriverID=SQLite"),
                                       QStringLiteral("DATABASE=") + db});
        conexion.SetServer(filasPorBloque > 0 ? EnTrozos(servidor, filasPorBloque) : servidor);
        dtm.SetConexion(&conexion);
    }

    TRegistroCorrida Registro(const QString& archivo)
    {
        return NuevoRegistro(340, Desde, Hasta, QStringLiteral("windows-1252"), archivo,
                             QStringLiteral("contador"));
    }

    // Runs January into `archivo` and returns its record (also when the run failed).
    TRegistroCorrida Generar(const QString& archivo, bool manifiesto = false)
    {
        TGeneradorInterfaz generador(dtm, 340, TFormatSettings::English());
        Abrir(generador);
        TCorridaHistorial corrida(*dtm.QryNmIbraxAgru, Registro(archivo), manifiesto,
                                  TFormatSettings::English());
        try {
            corrida.Generar(generador, QStringLiteral("windows-1252"), CrearInfo());
        } catch (const Exception& e) {
            Error = e.Message();
        }
        Avisos = corrida.Avisos;
        return corrida.Registro();
    }

    void Abrir(TGeneradorInterfaz& generador)
    {
        PrepararQryNmIbrax(*dtm.QryNmIbrax, Desde, Hasta, 340);
        generador.AbrirAgrupado(dtm.QryNmIbrax->CommandText(), Desde, Hasta);
    }

    std::function<std::unique_ptr<IInfoProceso>()> CrearInfo()
    {
        return [this] { return std::make_unique<TInfoProcesoPrestado>(info); };
    }

    const TDateTime Desde = EncodeDate(2026, 1, 1);
    const TDateTime Hasta = EncodeDate(2026, 1, 31);
    TRemoteConnection conexion;
    TDtmNmIbrax dtm;
    TInfoProcesoFalso info;
    QString Error;
    QStringList Avisos;
};

class HuellaGruposTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString db = CrearBaseSqlite(dir);
    QString salida = dir.filePath(QStringLiteral("enero.txt"));
};

// Records written by earlier versions are compared with new runs' digests: the bytes a digest
// covers are pinned here, built as the format says (each value's Null flag, length high byte
// first and bytes; the date to the millisecond, the amount as Qt's 'g' with 15 digits, a code
// held as a number as its text), over amounts that are whole cents and amounts that are not.
TEST(DigestoGrupoTest, CoversExactlyTheRowsValuesAsTheFormatSays)
{
    TMemoryDataSet ds;
    const std::pair<const char*, TFieldType> columnas[] = {
        {"TIP_CONT", ftString}, {"CCO_RELA", ftString}, {"COD_CUEN", ftString},
        {"SUB_CUE1", ftString}, {"COD_TREL", ftString}, {"FEC_PROC", ftDateTime},
        {"COD_CONC", ftSmallint}, {"COD_IPRO", ftInteger}, {"OBS_ERVA", ftString},
        {"NRO_DOCU", ftString}, {"COD_CCOS", ftSmallint}, {"CAM_RELA", ftString},
        {"NAT_TRAN", ftString}, {"VAL_TRAN", ftFloat}};
    for (const auto& [nombre, tipo] : columnas) {
        TFieldDef def;
        def.FieldName = QLatin1String(nombre);
        def.DataType = tipo;
        def.Size = tipo == ftString ? 30 : 0;
        ds.AddField(def);
    }
    ds.CreateDataSet();
    const double importes[] = {0.0, -0.0, 1234.5, -0.05, 100, 0.1 + 0.2, 1.0 / 3, 9999999999999.99,
                               1e13, 12345678901234567.0, std::ldexp(1.0, -30), -7.1, 250000.01};
    for (double v : importes)
        ds.AppendRecord({"N", QString::fromUtf8("ñandú"), "5105", Variant::Null(), "",
                         Variant::fromDate(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999)),
                         -32768, 70000, "obs",
                         "D-1", 7, "3", "D", v});
    const auto valor = [](QByteArray& b, const QByteArray& v, bool nulo) {
        b.append(nulo ? '\0' : '\1');
        const quint32 n = quint32(v.size());
        b.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        b.append(v);
    };
    TLectorGrupos lector(ds);
    for (int fila = 0; fila < int(std::size(importes)); ++fila) {
        QByteArray b;
        valor(b, "JN", false);
        for (const QByteArray& t : {QByteArray("N"), QString::fromUtf8("ñandú").toUtf8(), QByteArray("5105")})
            valor(b, t, false);
        valor(b, {}, true);
        valor(b, "", false);
        valor(b, "2026-02-28 23:59:59.999", false);
        for (const QByteArray& t : {QByteArray("-32768"), QByteArray("70000"), QByteArray("obs"),
                                    QByteArray("D-1"), QByteArray("7"), QByteArray("3"), QByteArray("D")})
            valor(b, t, false);
        valor(b, QByteArray::number(importes[fila] + 0.0, 'g', 15), false);
        EXPECT_EQ(lector.Digesto(fila, QStringLiteral("JN")),
                  QCryptographicHash::hash(b, QCryptographicHash::Sha256))
            << "amount " << QByteArray::number(importes[fila], 'g', 17).toStdString();
    }
}

TEST_F(HuellaGruposTest, RecordDescribesTheFileItWrote)
{
    const TRegistroCorrida r = Corrida(db).Generar(salida);
    EXPECT_EQ(r.Resultado, TResultadoCorrida::Terminada);
    EXPECT_EQ(r.Lineas, 9);
    EXPECT_EQ(r.Omitidas, 1);
    ASSERT_EQ(r.Motivos.size(), 1);
    EXPECT_TRUE(r.Motivos[0].contains(QStringLiteral("'X'")));
    EXPECT_EQ(r.ShaArchivo, Sha(salida));
    EXPECT_EQ(r.Huella.size(), 64);
    EXPECT_EQ(r.Usuario, QStringLiteral("contador"));
    EXPECT_EQ(r.SeparadorDecimal, QStringLiteral("."));
    EXPECT_EQ(r.Archivo, salida);
    const TCodigoCorrida* jf = r.Codigo(QStringLiteral("JF"));
    ASSERT_NE(jf, nullptr);
    EXPECT_EQ(jf->Lineas, 4);
    EXPECT_EQ(jf->Grupos.size(), 4 * 8);
    EXPECT_DOUBLE_EQ(jf->Debitos, 111.0);
    int lineas = 0;
    for (const TCodigoCorrida& c : r.Codigos) lineas += c.Lineas;
    EXPECT_EQ(lineas, r.Lineas);
}

// The fingerprint is of the grouped rows: the same payroll gives the same one, whatever else
// changed on the way to the file (here a name, which the file holds but the groups do not).
TEST_F(HuellaGruposTest, SamePayrollSameFingerprintEvenWithAnotherName)
{
    const TRegistroCorrida antes = Corrida(db).Generar(salida);
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_CONCE SET NOM_CONC = 'OTRO NOMBRE';"));
    const TRegistroCorrida ahora = Corrida(db).Generar(dir.filePath(QStringLiteral("otra.txt")));
    EXPECT_EQ(ahora.Huella, antes.Huella);
    EXPECT_NE(ahora.ShaArchivo, antes.ShaArchivo);
}

// The rows digested as they go, a block at a time, give the fingerprints of the whole result.
TEST_F(HuellaGruposTest, BlocksOfAnySizeGiveTheSameFingerprints)
{
    const TRegistroCorrida entero = Corrida(db).Generar(salida);
    for (const int porBloque : {1, 4}) {
        const TRegistroCorrida r =
            Corrida(db, porBloque).Generar(dir.filePath(QStringLiteral("bloques.txt")));
        EXPECT_EQ(r.Huella, entero.Huella) << porBloque;
        ASSERT_EQ(r.Codigos.size(), entero.Codigos.size());
        for (size_t i = 0; i < r.Codigos.size(); ++i) {
            EXPECT_EQ(r.Codigos[i].Huella, entero.Codigos[i].Huella);
            EXPECT_EQ(r.Codigos[i].Grupos, entero.Codigos[i].Grupos);
        }
    }
}

// A year's groups are more than the memory keeps: those past it wait in the temporary file and
// come back as they went, in the record, its JSON text and the fingerprints.
class GruposAparteTest : public testing::Test {
protected:
    // Lines of three codes in runs of uneven lengths, so no code's stretch in the file is a
    // whole number of base64 quanta.
    static constexpr int Lineas = 300001;
    static QString CodigoDe(int linea) { return QStringLiteral("C%1").arg((linea / 7919) % 3); }
    static QByteArray DigestoDe(int linea)
    {
        return QCryptographicHash::hash(QByteArray::number(linea), QCryptographicHash::Sha256);
    }
};

TEST_F(GruposAparteTest, GroupsPastTheMemoryComeBackFromTheFileAsTheyWent)
{
    THuellaGrupos huella;
    std::map<QString, QByteArray> grupos;
    std::map<QString, QCryptographicHash> porCodigo;
    QCryptographicHash total(QCryptographicHash::Sha256);
    for (int i = 0; i < Lineas; ++i) {
        const QString codigo = CodigoDe(i);
        const QByteArray d = DigestoDe(i);
        huella.Linea(codigo, d);
        grupos[codigo] += d.first(TGruposCodigo::TamGrupo);
        porCodigo.try_emplace(codigo, QCryptographicHash::Sha256).first->second.addData(d);
        total.addData(d);
    }
    TRegistroCorrida r;
    huella.Calcular(r);
    EXPECT_EQ(r.Huella, total.result().toHex());
    ASSERT_EQ(r.Codigos.size(), 3u);
    std::vector<TCodigoCorrida> enMemoria;
    for (const TCodigoCorrida& c : r.Codigos) {
        EXPECT_LT(c.Grupos.EnMemoria(), c.Grupos.size()) << "nothing went to the file";
        EXPECT_EQ(c.Grupos.Bytes(), grupos[c.Codigo]) << c.Codigo.toStdString();
        EXPECT_EQ(c.Huella, porCodigo.at(c.Codigo).result().toHex());
        EXPECT_EQ(c.Lineas, grupos[c.Codigo].size() / TGruposCodigo::TamGrupo);
        enMemoria.push_back({c.Codigo, c.Lineas, 0, 0, c.Huella, grupos[c.Codigo]});
    }
    const QByteArray json = GruposComoJson(r.Codigos);
    EXPECT_EQ(json, GruposComoJson(enMemoria));
    std::vector<TCodigoCorrida> leidos = r.Codigos;
    for (TCodigoCorrida& c : leidos) c.Grupos.clear();
    GruposDeJson(json, leidos);
    for (size_t i = 0; i < leidos.size(); ++i) EXPECT_EQ(leidos[i].Grupos, r.Codigos[i].Grupos);
}

// TMPDIR naming a folder that is not there put the file in the root folder.
TEST_F(GruposAparteTest, Regression_MissingTemporaryFolderPutTheFileAtTheRoot)
{
    QTemporaryDir dir;
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("no-existe"))));
    THuellaGrupos huella;
    qputenv("TMPDIR", antes);
    try {
        for (int i = 0; i < Lineas; ++i) huella.Linea(CodigoDe(i), DigestoDe(i));
        TRegistroCorrida r;
        huella.Calcular(r);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("No se pudo crear el archivo temporal de grupos en ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no-existe")));
    }
}

struct TCambio {
    const char* Nombre;
    const char* Sql;            // run on the database after the export
    const char* Codigo;         // the code that differs; null: none
    int Grupos;
};

class VerificarTest : public HuellaGruposTest, public testing::WithParamInterface<TCambio> {};

TEST_P(VerificarTest, SaysWhichCodeChangedAndHowManyGroups)
{
    const TRegistroCorrida registro = Corrida(db).Generar(salida);
    EjecutarScriptSqlite(db, QString::fromUtf8(GetParam().Sql));
    Corrida ahora(db);
    const TVerificacion v =
        Verificar(ahora.dtm, registro, QStringLiteral("prueba"), ahora.CrearInfo());
    if (!GetParam().Codigo) {
        EXPECT_TRUE(v.Igual());
        EXPECT_TRUE(v.Diferencias.empty());
        return;
    }
    EXPECT_FALSE(v.Igual());
    ASSERT_EQ(v.Diferencias.size(), 1u);
    EXPECT_EQ(v.Diferencias[0].Codigo, QString::fromUtf8(GetParam().Codigo));
    EXPECT_EQ(v.Diferencias[0].Grupos, GetParam().Grupos);
    EXPECT_TRUE(TextoVerificacion(v).join('\n').contains(QString::fromUtf8(GetParam().Codigo)));
}

INSTANTIATE_TEST_SUITE_P(
    Cambios, VerificarTest,
    testing::Values(
        TCambio{"Unchanged", "SELECT 1;", nullptr, 0},
        TCambio{"ConceptRenamed", "UPDATE NM_CONCE SET NOM_CONC = 'X';", nullptr, 0},
        TCambio{"AmountChanged", "UPDATE NM_NCMOV SET VAL_TRAN = 101 WHERE RMT_MOVI = 1;", "JF", 1},
        TCambio{"OneOfTwoSummedRowsGone", "DELETE FROM NM_NCMOV WHERE RMT_MOVI = 5;", "JS", 1},
        TCambio{"MovementAdded",
                "INSERT INTO NM_NCMOV (RMT_MOVI, COD_EMPR, TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, "
                "VAL_TRAN, NAT_TRAN, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, "
                "COD_CCOS, CAM_RELA) VALUES (900, 340, 'P', 'U9', '110505', '', 7, 'D', '', "
                "'2026-01-05 00:00:00', 1, 1, 'NUEVO', '900', 10, '1');",
                "JP", 1},
        TCambio{"MovementOutsideTheRange",
                "UPDATE NM_NCMOV SET FEC_PROC = '2026-02-01 00:00:00' WHERE RMT_MOVI = 6;", "JN", 1}),
    [](const auto& info) { return std::string(info.param.Nombre); });

TEST_F(HuellaGruposTest, StoppedRunFingerprintsTheLinesItWrote)
{
    Corrida c(db);
    c.info.DetenerTras = 3;
    const TRegistroCorrida r = c.Generar(salida);
    EXPECT_EQ(r.Resultado, TResultadoCorrida::Detenida);
    EXPECT_EQ(r.Lineas, 3);
    // A stop keeps the old file (the lines so far go beside it): there is no new file to hash.
    EXPECT_TRUE(r.ShaArchivo.isEmpty());
    EXPECT_FALSE(QFile::exists(salida));
    int grupos = 0;
    for (const TCodigoCorrida& cod : r.Codigos) grupos += int(cod.Grupos.size() / 8);
    EXPECT_EQ(grupos, 3);
    EXPECT_NE(r.Huella, Corrida(db).Generar(dir.filePath(QStringLiteral("completo.txt"))).Huella);
}

TEST_F(HuellaGruposTest, FailedRunIsRecordedWithItsErrorAndNoFile)
{
    // A payroll class that is not a number ends the run with a conversion error.
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET CAM_RELA = 'Q' WHERE RMT_MOVI = 6;"));
    Corrida c(db);
    const TRegistroCorrida r = c.Generar(salida);
    ASSERT_FALSE(c.Error.isEmpty());
    EXPECT_EQ(r.Resultado, TResultadoCorrida::Error);
    EXPECT_EQ(r.Mensaje, c.Error);
    EXPECT_TRUE(r.ShaArchivo.isEmpty());
    EXPECT_TRUE(r.Codigos.empty());
    EXPECT_FALSE(QFile::exists(salida));
}

TEST_F(HuellaGruposTest, ManifestHashesMatchTheFile)
{
    const TRegistroCorrida r = Corrida(db).Generar(salida, true);
    const auto m = LeerManifiesto(salida);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->ShaArchivo, Sha(salida));
    EXPECT_EQ(m->Huella, r.Huella);
    EXPECT_EQ(m->Codigos.size(), r.Codigos.size());
    EXPECT_FALSE(QFile::exists(ArchivoManifiesto(salida) + QStringLiteral(".incompleto")));
}

// Killed at any step of the end of a run, the folder never holds a manifest that describes a
// file other than the one beside it: the old manifest goes before the file is replaced, the
// new one comes after.
TEST_F(HuellaGruposTest, ManifestNeverBesideAFileItDoesNotDescribe)
{
    Corrida(db).Generar(salida, true);
    const QByteArray viejo = Sha(salida);
    EjecutarScriptSqlite(db, QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 101 WHERE RMT_MOVI = 1;"));

    struct TEspia final : IObservadorInterfaz {
        TCorridaHistorial& corrida;
        QString salida;
        QByteArray viejo;
        explicit TEspia(TCorridaHistorial& c, QString s, QByteArray v)
            : corrida(c), salida(std::move(s)), viejo(std::move(v)) {}
        bool Digesto(int registro, const QString& codigo, TDigestoFila& d) const override
        {
            return corrida.Digesto(registro, codigo, d);
        }
        void Linea(const QString& codigo, const TDigestoFila* d) override { corrida.Linea(codigo, d); }
        void BytesEscritos(const QByteArray& b) override { corrida.BytesEscritos(b); }
        void Escrito(const QString& parcial, const QString& destino, const TResultadoInterfaz& r) override
        {
            corrida.Escrito(parcial, destino, r);
            // A kill here: the old file, and no manifest at all.
            EXPECT_EQ(Sha(salida), viejo);
            EXPECT_FALSE(QFile::exists(ArchivoManifiesto(salida)));
        }
        void Reemplazado(const QString& destino) override
        {
            // A kill here: the new file, still without a manifest.
            EXPECT_NE(Sha(salida), viejo);
            EXPECT_FALSE(QFile::exists(ArchivoManifiesto(salida)));
            corrida.Reemplazado(destino);
        }
    };
    Corrida c(db);
    TGeneradorInterfaz generador(c.dtm, 340, TFormatSettings::English());
    c.Abrir(generador);
    TCorridaHistorial corrida(*c.dtm.QryNmIbraxAgru, c.Registro(salida), true);
    TEspia espia(corrida, salida, viejo);
    generador.AsignarObservador(&espia);
    generador.Generar(salida, QStringLiteral("windows-1252"), c.CrearInfo());
    ASSERT_TRUE(corrida.Avisos.isEmpty()) << corrida.Avisos.join('\n').toStdString();
    const auto m = LeerManifiesto(salida);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->ShaArchivo, Sha(salida));
}

TEST_F(HuellaGruposTest, ManifestThatCannotBeWrittenLeavesTheFileAndWarns)
{
    QDir().mkpath(ArchivoManifiesto(salida) + QStringLiteral(".incompleto"));   // a folder in the way
    Corrida c(db);
    const TRegistroCorrida r = c.Generar(salida, true);
    EXPECT_EQ(r.Resultado, TResultadoCorrida::Terminada);
    EXPECT_EQ(Sha(salida), r.ShaArchivo);
    ASSERT_EQ(c.Avisos.size(), 1);
    EXPECT_TRUE(c.Avisos[0].contains(QStringLiteral("manifiesto")));
    EXPECT_FALSE(QFile::exists(ArchivoManifiesto(salida)));
}

}  // namespace
