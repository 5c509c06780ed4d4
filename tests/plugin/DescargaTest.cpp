// SPDX-License-Identifier: Apache-2.0
// The unload on the module's core, in this process: what it must do before the objects go.
#include "../suite/ui/QtTestApp.h"

#include "appserver/ZAppServer.h"
#include "library/UGnLibre.h"
#include "plugin/UCrearProceso.h"
#include "suite/data/DirectDatabase.h"
#include "suite/session/Application.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A process that logs with the cache on a connection its own data module owns: the unload freed
// that module before the library module, whose destructor then found no connection for the
// pending rows and only counted them on standard error.
TEST(Descarga, Regression_PendingLogRowsNeededAConnectionAlreadyGone)
{
    QtTestApp::Register();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("zelmor.sqlite"));
    const QStringList parametros{QStringLiteral("DriverID=SQLite"), QStringLiteral("DATABASE=") + base};
    {
        TDirectDatabase db;
        db.SetParams(parametros);
        db.ExecSQL(QStringLiteral("CREATE TABLE GN_PROGR (COD_PROG CHAR(8), NOM_PROG VARCHAR(40))"));
        db.ExecSQL(QStringLiteral("INSERT INTO GN_PROGR VALUES ('ZNmIbrax', 'x')"));
        db.ExecSQL(QStringLiteral(
            "CREATE TABLE GN_DLOGE (ACT_USUA VARCHAR(8), ACT_HORA TIMESTAMP, ACT_ESTA CHAR(1), "
            "COD_EMPR SMALLINT, RMT_LOGP INTEGER, COD_USUA CHAR(8), COD_PROG CHAR(8), "
            "FEC_PROC TIMESTAMP, RMT_ERRO INTEGER PRIMARY KEY AUTOINCREMENT, RMT_THRD INTEGER, "
            "TXT_ERRO TEXT)"));
    }
    QFile ini(dir.filePath(QStringLiteral("zelmor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
    ini.write("[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=zelmor.sqlite\n");
    ini.close();
    qputenv("ZELMOR_CONFIG", QFile::encodeName(ini.fileName()));
    ZAppServer::RegisterLocalProtocol();

    CargarProceso({77, QStringLiteral("LOCAL"), QStringLiteral("ZELMOR"), QStringLiteral("srv"),
                   QStringLiteral("ADMIN"), QStringLiteral("clave"), QStringLiteral("340"), {},
                   QStringLiteral("6.1.2;29/02/2024")});
    QObject* deOtroModulo = nullptr;
    for (QObject* o : Application.Components())
        if (o->objectName() == QLatin1String("DtmNmIbrax")) deOtroModulo = o;
    ASSERT_NE(deOtroModulo, nullptr);
    auto* conexion = new TDirectDatabase(deOtroModulo);
    conexion->SetParams(parametros);
    TDtmGnLibre* libre = TDtmGnLibre::Instancia();
    ASSERT_NE(libre, nullptr);
    libre->InicLogCache(QStringLiteral("ZNmIbrax"), 340, 77, conexion, QStringLiteral("admin"),
                        EncodeDate(2026, 2, 28), QString(), 1);
    libre->GrabarLogQ2(QStringLiteral("pendiente"));
    ASSERT_EQ(libre->PendientesLogCache(), 1);
    DescargarProceso();
    qunsetenv("ZELMOR_CONFIG");

    TDirectDatabase db;
    db.SetParams(parametros);
    const TRecordSet filas =
        db.Query(QStringLiteral("SELECT TXT_ERRO FROM GN_DLOGE"), TParams());
    ASSERT_EQ(filas.RowCount(), 1);
    EXPECT_EQ(filas.AsString(0, 0), QStringLiteral("pendiente"));
}

}  // namespace
