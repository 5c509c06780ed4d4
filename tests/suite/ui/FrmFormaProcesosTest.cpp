// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "platform/Exceptions.h"

#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/FrmFormaProcesos.h"
#include "suite/ui/ZRDBQbe.h"

#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <ostream>

namespace {

// Checks what the process form offers to code built on it: components found by object name with
// the expected class, their nesting, resizing, ownership by the application, and the connection
// made in FormCreate. For the connection, a protocol PRUEBA is registered whose factory notes the
// session and server name it receives and returns a server without data. The session globals and
// the protocol table are shared by the whole process, so the fixture sets them before each test
// and takes the protocol out again afterwards.
struct Inherited {
    const char* name;
    const char* className;
};

void PrintTo(const Inherited& c, std::ostream* os)
{
    *os << c.name;
}

class FrmFormaProcesosComponents : public testing::TestWithParam<Inherited> {};

TEST_P(FrmFormaProcesosComponents, FoundByName)
{
    TFrmFormaProcesos form;
    // findChild searches every level below the form, so this fails for a component without an
    // object name or outside the form's object tree.
    QObject* component = form.findChild<QObject*>(QString::fromLatin1(GetParam().name));
    // ASSERT rather than EXPECT, because the next check dereferences the pointer.
    ASSERT_NE(component, nullptr) << GetParam().name;
    // inherits reads the meta-object and accepts subclasses. A listed class needs its own
    // Q_OBJECT, or it would answer only to the name of its base.
    EXPECT_TRUE(component->inherits(GetParam().className)) << component->metaObject()->className();
}

// The names also become test names, so each must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Base, FrmFormaProcesosComponents,
    testing::Values(Inherited{"PnlFrmPrncpal", "QFrame"}, Inherited{"Panel2", "QFrame"},
                    Inherited{"PnlOkCancel", "QFrame"}, Inherited{"Panel3", "QFrame"},
                    Inherited{"PnlStatus", "QFrame"}, Inherited{"PnlMenu", "QFrame"},
                    Inherited{"PnlZelmoR", "QFrame"}, Inherited{"ScBFrm", "QScrollArea"},
                    Inherited{"GridPanel1", "QWidget"}, Inherited{"ZRDBQbe1", "TZRDBQbe"},
                    Inherited{"BitBtnAcepta", "QPushButton"},
                    Inherited{"ProgressBar1", "QProgressBar"}, Inherited{"NotasZelmor", "TZNotas"},
                    Inherited{"ImgZelmoR", "QLabel"}, Inherited{"MnMnuPrincipal", "QMenuBar"},
                    Inherited{"PBJustOne1", "TPBJustOne"}, Inherited{"CdsTemporal", "TRemoteDataSet"},
                    Inherited{"QryGnUempr", "TRemoteDataSet"}, Inherited{"CdsGnEmpre", "TRemoteDataSet"},
                    Inherited{"DCOMCnction", "TRemoteConnection"}, Inherited{"DtsFrm", "TDataSource"},
                    Inherited{"Exportar", "TSaveDialog"},
                    Inherited{"ApplicationEvents", "TApplicationEvents"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TFrmFormaProcesos, QueryPanelAndAcceptSitInTheOkCancelPanel)
{
    TFrmFormaProcesos form;
    EXPECT_EQ(form.ZRDBQbe1->parentWidget(), form.PnlOkCancel);
    EXPECT_EQ(form.BitBtnAcepta->parentWidget(), form.PnlOkCancel);
    // The client area is the widget inside the scroll area and not the scroll area itself, so
    // controls placed on it scroll along.
    EXPECT_EQ(form.Cliente(), form.ScBFrm->widget());
}

TEST(TFrmFormaProcesos, ResizingPassesTheHostsValues)
{
    TFrmFormaProcesos form;
    form.CambiarTamano(800, 500);
    EXPECT_EQ(form.size(), QSize(800, 500));
    // Only the height is given; the width of 800 from the call before must survive.
    form.CambiarAltura(420);
    EXPECT_EQ(form.size(), QSize(800, 420));
}

TEST(TFrmFormaProcesos, ApplicationOwnerOwnsTheWindow)
{
    // Application is an owner but not a parent widget, so the form must still be a window of its
    // own. The test does not delete it, and ReleaseComponents runs while the QApplication exists,
    // which widgets must not outlive.
    auto* form = new TFrmFormaProcesos(&Application);
    EXPECT_TRUE(Application.Owns(form));
    EXPECT_TRUE(form->isWindow());
    Application.ReleaseComponents();
}

// Gives an empty record set or 0 to every request, since these tests look only at how the
// connection is made. The recording itself happens in the factory in SetUp.
class RecordingServer : public IAppServer {
public:
    TRecordSet GetRecords(const QString&, const QString&, const TParams&) override { return {}; }
    int CallMethod(const QString&, QVector<Variant>&) override { return 0; }
};

class FormCreateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // FormCreate takes its connection data from these globals and not from arguments, so they
        // must be set before it is called.
        gStProtocolo = QStringLiteral("PRUEBA");
        gStAliasCnx = QStringLiteral("ZELMOR");
        gStParSrv = QStringLiteral("srv");
        gStParUsu = QStringLiteral("ADMIN");
        gStParPas = QStringLiteral("s3cr3t");
        gStServerGUID = QStringLiteral("{6B1E4C7A-93D2-4F05-A8B1-2C7E9D40F613}");
        gStServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");
        // The factory writes into this fixture through its captured this, so the registration must
        // not outlive the fixture; TearDown removes it in time.
        TAppServerProtocols::Register(QStringLiteral("PRUEBA"),
                                      [this](const TServerSession& s, const QString& name) {
                                          session = s;
                                          serverName = name;
                                          return std::make_shared<RecordingServer>();
                                      });
    }
    void TearDown() override
    {
        TAppServerProtocols::Unregister(QStringLiteral("PRUEBA"));
        gStProtocolo.clear();
        gStParPas.clear();
    }

    // Filled by the factory when FormCreate connects, so they tell what really reached the
    // protocol.
    TServerSession session;
    QString serverName;
};

TEST_F(FormCreateTest, ConnectsToTheSessionsServer)
{
    TFrmFormaProcesos form;
    form.FormCreate(&form);
    EXPECT_TRUE(form.DCOMCnction->Connected());
    EXPECT_EQ(session.Protocolo, QStringLiteral("PRUEBA"));
    EXPECT_EQ(session.AliasCnx, QStringLiteral("ZELMOR"));
    EXPECT_EQ(session.Servidor, QStringLiteral("srv"));
    EXPECT_EQ(session.Usuario, QStringLiteral("ADMIN"));
    EXPECT_EQ(session.Password, QStringLiteral("s3cr3t"));
    EXPECT_EQ(serverName, QStringLiteral("ZNmIbrax.ZNmIbraxDmr"));
    // The GUID is checked on the connection component because the factory receives only the
    // session and the server name.
    EXPECT_EQ(form.DCOMCnction->ServerGUID, gStServerGUID);
    EXPECT_EQ(form.CdsTemporal->RemoteServer(), form.DCOMCnction);
}

TEST_F(FormCreateTest, UnknownProtocolRaisesWithoutThePassword)
{
    // Replaces what SetUp wrote; no factory is registered here under this name.
    gStProtocolo = QStringLiteral("NINGUNO");
    TFrmFormaProcesos form;
    try {
        form.FormCreate(&form);
        FAIL() << "FormCreate connected through an unknown protocol";
    } catch (const EDatabaseError& e) {
        // The message can end up on the screen, so it must not carry the password held in the
        // session globals.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cr3t")));
    }
    EXPECT_FALSE(form.DCOMCnction->Connected());
}

} // namespace
