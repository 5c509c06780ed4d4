// SPDX-License-Identifier: Apache-2.0
// Loads the built CNmIbrax.pmdl as a host does and calls it only through its C entry points.
#include "../suite/ui/QtTestApp.h"

#include "appserver/ZAppServer.h"
#include "platform/Exceptions.h"
#include "plugin/CNmIbrax.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/FrmFormaProcesos.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <ostream>

namespace {

// The environment variable takes precedence over the compiled-in build directory, as in the host's
// tests.
QString ModulePath()
{
    QString dir = qEnvironmentVariable("ZELMOR_BINARY_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(ZELMOR_BINARY_DIR);
    return dir + QStringLiteral("/lib/CNmIbrax.pmdl");
}

// The module, a temporary database and a zelmor.ini naming it as alias ZELMOR.
class ModuleTest : public testing::Test {
protected:
    // Prepares everything a load depends on before the library is opened: database file,
    // configuration, the variable that points to it and the LOCAL protocol. An ASSERT that fails
    // here skips the test body, but TearDown still runs, so members may be null there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString database = dir.filePath(QStringLiteral("zelmor.sqlite"));
        QFile(database).open(QIODevice::WriteOnly);
        QFile ini(dir.filePath(QStringLiteral("zelmor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        ini.write("[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=zelmor.sqlite\n");
        ini.close();
        qputenv("ZELMOR_CONFIG", QFile::encodeName(ini.fileName()));
        ZAppServer::RegisterLocalProtocol();

        // RTLD_NOW binds every symbol at once, so a missing one fails here with a message and not
        // in the middle of a later call. RTLD_LOCAL keeps the module's symbols out of the global
        // scope, leaving dlsym on this handle as the way to them.
        handle = dlopen(QFile::encodeName(ModulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        load = Resolve<TZOpLoadDll>("ZOpLoadDll");
        loadW = Resolve<TZOpLoadDllW>("ZOpLoadDllW");
        unload = Resolve<TZOpUnLoadDll>("ZOpUnLoadDll");
        altura = Resolve<TCambiarAltura>("CambiarAltura");
        tamano = Resolve<TCambiarTamano>("CambiarTamano");
        tamanoW = Resolve<TCambiarTamanoW>("CambiarTamanoW");
    }

    // Unloading comes before dlclose because the form and the data modules run code from the
    // library. The null checks cover a SetUp that stopped early and the test that closes the
    // library itself.
    void TearDown() override
    {
        if (unload)
            unload();
        if (handle)
            dlclose(handle);
        qunsetenv("ZELMOR_CONFIG");
    }

    // Looks up an entry point and casts it to the function type the caller names; nothing checks
    // that the type fits. A missing name is recorded as a failure, yet null is still returned,
    // since a function with a result cannot use ASSERT.
    template <class F>
    F Resolve(const char* name)
    {
        auto f = reinterpret_cast<F>(dlsym(handle, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // Loads with a complete, valid session; the defaults let a test vary only the eighth argument,
    // the ninth or the alias. The fixed values, such as handle 77 and company 340, are the ones
    // that the session test looks for in the globals.
    uintptr_t LoadW(const char16_t* hpv = u"", const char16_t* versionFecha = u"6.1.2;29/02/2024",
                    const char16_t* alias = u"ZELMOR")
    {
        return loadW(77, u"LOCAL", alias, u"srvzelmor", u"ADMIN", u"clave", u"340", hpv,
                     versionFecha);
    }

    // The module returns a window id, and QWidget::find maps it back to the widget because both
    // live in the same process. The result is null when no widget has that id or it is of another
    // class.
    TFrmFormaProcesos* Form(uintptr_t id)
    {
        return qobject_cast<TFrmFormaProcesos*>(QWidget::find(static_cast<WId>(id)));
    }

    QTemporaryDir dir;
    // The handle and the pointers below start as null so that TearDown can tell what SetUp
    // reached.
    void* handle = nullptr;
    TZOpLoadDll load = nullptr;
    TZOpLoadDllW loadW = nullptr;
    TZOpUnLoadDll unload = nullptr;
    TCambiarAltura altura = nullptr;
    TCambiarTamano tamano = nullptr;
    TCambiarTamanoW tamanoW = nullptr;
};

TEST_F(ModuleTest, LoadStoresTheSessionAndReturnsTheFormsWindow)
{
    const uintptr_t id = LoadW();
    TFrmFormaProcesos* form = Form(id);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("FrmNmIbrax"));
    EXPECT_EQ(form->Caption(),
              QStringLiteral("GESTIÓN Y ADMÓN. DE REC. HUMANOS - Nómina - Interfaz Contable Vendralita"));
    // The test reads the very variables the module wrote, so both must be bound to the same copy
    // of the session globals.
    EXPECT_EQ(gHandleTareas, 77);
    EXPECT_EQ(gStProtocolo, QStringLiteral("LOCAL"));
    EXPECT_EQ(gStAliasCnx, QStringLiteral("ZELMOR"));
    EXPECT_EQ(gStParSrv, QStringLiteral("srvzelmor"));
    EXPECT_EQ(gStParUsu, QStringLiteral("ADMIN"));
    EXPECT_EQ(gStParPas, QStringLiteral("clave"));
    EXPECT_EQ(gStParEmp, QStringLiteral("340"));
    EXPECT_EQ(gStServerName, QStringLiteral("ZNmIbrax.ZNmIbraxDmr"));
    EXPECT_EQ(gStServerNameNet, QStringLiteral("ZNmIbraxBD.ZNmIbrax"));
    EXPECT_EQ(gStPublicKeyToken, QStringLiteral("4d19c0a8b3f2e657"));
    // Braces, upper-case hexadecimal digits and groups of 8-4-4-4-12; the pattern is anchored, so
    // extra text at either end fails.
    const QRegularExpression guid(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(guid.match(gStServerGUID).hasMatch()) << gStServerGUID.toStdString();
    EXPECT_TRUE(guid.match(gStServerGUIDNet).hasMatch()) << gStServerGUIDNet.toStdString();
    EXPECT_NE(gStServerGUID, gStServerGUIDNet);
    EXPECT_EQ(gStNombProg, QStringLiteral("ZNmIbrax"));
}

TEST_F(ModuleTest, TopObjectsAreOwnedByTheApplicationInCreationOrder)
{
    LoadW();
    QStringList names;
    for (QObject* o : Application.Components())
        names << o->objectName();
    // The order matters because the unload releases these objects in reverse, the form before the
    // data modules.
    EXPECT_EQ(names, (QStringList{"DtmGnLibre", "DtmNmIbrax", "FrmNmIbrax"}));
}

// The ninth argument as passed, which may be null, and the two texts expected from it.
struct VersionCase {
    const char* name;
    const char16_t* argumento;
    const char* version;
    const char* fecha;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

// ModuleTest already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class ModuleVersion : public ModuleTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(ModuleVersion, Argument9SplitAtTheFirstSemicolon)
{
    LoadW(u"", GetParam().argumento);
    EXPECT_EQ(gStVersionCliente, QString::fromUtf8(GetParam().version));
    EXPECT_EQ(gStFechaCliente, QString::fromUtf8(GetParam().fecha));
}

// The text before the first semicolon is the version and what follows, up to a second one, is the
// date: "6.1;2024-01-31;extra" gives "6.1" and "2024-01-31", and "extra" is dropped. Without a
// semicolon the date is empty, and a null pointer counts as an empty text.
INSTANTIATE_TEST_SUITE_P(
    Argumento9, ModuleVersion,
    testing::Values(VersionCase{"VersionAndDate", u"6.1.2;29/02/2024", "6.1.2", "29/02/2024"},
                    VersionCase{"NoSemicolon", u"6.1.2", "6.1.2", ""},
                    VersionCase{"Empty", u"", "", ""},
                    VersionCase{"NullPointer", nullptr, "", ""},
                    VersionCase{"OnlySemicolon", u";", "", ""},
                    VersionCase{"DateEndsAtTheSecondSemicolon", u"6.1;2024-01-31;extra", "6.1",
                                "2024-01-31"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, ExtraParametersAreSplitIntoANewList)
{
    // Emptied first, so that a list found afterwards can only come from this load.
    gSlParams.reset();
    LoadW(u"NOMINA \"CENTRO DE COSTO\" \"AND COD_EMPR = 340\"");
    ASSERT_NE(gSlParams, nullptr);
    // Three items go in, but the one beginning with AND is the condition: it leaves the list and
    // ends up in gStParHpv, so two remain.
    ASSERT_EQ(gSlParams->Count(), 2);
    EXPECT_EQ((*gSlParams)[1], QStringLiteral("CENTRO DE COSTO"));
    EXPECT_EQ(gStParHpv, QStringLiteral("AND COD_EMPR = 340"));
}

struct BlankCase {
    const char* name;
    const char16_t* hpv;
    const char* kept;
};

void PrintTo(const BlankCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModuleBlankExtra : public ModuleTest, public testing::WithParamInterface<BlankCase> {};

TEST_P(ModuleBlankExtra, NoListIsMadeAndTheTextIsKept)
{
    // The list is filled beforehand so that a load that replaced or cleared it would lose the
    // entry "previo".
    gSlParams = std::make_unique<TStringList>();
    gSlParams->Add(QStringLiteral("previo"));
    LoadW(GetParam().hpv);
    ASSERT_NE(gSlParams, nullptr);
    EXPECT_EQ((*gSlParams)[0], QStringLiteral("previo"));
    EXPECT_EQ(gStParHpv, QString::fromUtf8(GetParam().kept));
}

// Text made only of blanks or tabs counts as no parameters, but it is stored untrimmed; null is
// stored as an empty text.
INSTANTIATE_TEST_SUITE_P(Hpv, ModuleBlankExtra,
                         testing::Values(BlankCase{"Empty", u"", ""}, BlankCase{"Null", nullptr, ""},
                                         BlankCase{"Blanks", u"   ", "   "},
                                         BlankCase{"TabsAndBlanks", u" \t ", " \t "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, ComStringLoadReadsLengthPrefixedTextsAndNulls)
{
    WideString protocolo = QStringToWideString(QStringLiteral("LOCAL"));
    WideString alias = QStringToWideString(QStringLiteral("ZELMOR"));
    WideString usuario = QStringToWideString(QStringLiteral("JOSÉ"));
    WideString version = QStringToWideString(QStringLiteral("7.0;01/01/2025"));
    // The nulls stand for the server, password, company and extra parameters; the load must take
    // them as empty texts.
    const uintptr_t id = load(5, protocolo, alias, nullptr, usuario, nullptr, nullptr, nullptr, version);
    EXPECT_NE(Form(id), nullptr);
    EXPECT_EQ(gStParUsu, QStringLiteral("JOSÉ"));
    EXPECT_TRUE(gStParSrv.isEmpty());
    EXPECT_EQ(gStFechaCliente, QStringLiteral("01/01/2025"));
    // The callee worked on copies: the caller's strings are intact and still its own.
    EXPECT_EQ(WideStringToQString(usuario), QStringLiteral("JOSÉ"));
    // Strings made by the caller stay the caller's to free, also after the load has read them.
    for (WideString w : {protocolo, alias, usuario, version})
        SysFreeString(w);
}

// Pairs the two exported names that deliver one text: com names the flavour that fills a
// WideString, w the one that hands out a plain UTF-16 pointer.
struct ServerTextCase {
    const char* name;
    const char* com;
    const char* w;
    const char* expected;   // empty: the GUID of gStServerGUIDNet
};

void PrintTo(const ServerTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModuleServerText : public ModuleTest, public testing::WithParamInterface<ServerTextCase> {
protected:
    // The GUID is not written in the table, so for that row a load is made first and the expected
    // text is read from the global it sets. The other rows run without a load.
    QString Expected()
    {
        if (*GetParam().expected)
            return QString::fromUtf8(GetParam().expected);
        LoadW();
        return gStServerGUIDNet;
    }
};

TEST_P(ModuleServerText, BothFlavoursGiveTheSameFixedText)
{
    const QString expected = Expected();
    auto com = Resolve<TGetServerText>(GetParam().com);
    auto w = Resolve<TGetServerTextW>(GetParam().w);
    // Starts with other text in the variable, so the call has to replace it. The second call then
    // replaces the module's own text, and the later null variable covers a first fill.
    WideString value = QStringToWideString(QStringLiteral("lo que había"));
    com(&value);   // frees what the variable held
    EXPECT_EQ(WideStringToQString(value), expected);
    com(&value);
    EXPECT_EQ(WideStringToQString(value), expected);
    SysFreeString(value);
    WideString empty = nullptr;
    com(&empty);
    EXPECT_EQ(WideStringToQString(empty), expected);
    SysFreeString(empty);

    // This flavour only points the caller at text that the module keeps, so there is nothing to
    // free, and the pointer must not be used after the library is closed.
    const char16_t* text = nullptr;
    w(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(QString::fromUtf16(text), expected);
    const char16_t* again = nullptr;
    w(&again);
    EXPECT_EQ(again, text);   // one static text of the module
    // A null destination must be tolerated. No check follows, as a crash would be the failure.
    com(nullptr);
    w(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Servidor, ModuleServerText,
    testing::Values(ServerTextCase{"GuidNet", "getServerGuidNet", "getServerGuidNetW", ""},
                    ServerTextCase{"NameNet", "getServerNameNet", "getServerNameNetW",
                                   "ZNmIbraxBD.ZNmIbrax"},
                    ServerTextCase{"PublicKeyToken", "getServerPublicT", "getServerPublicTW",
                                   "4d19c0a8b3f2e657"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, ServerTextsNeedNoLoad)
{
    const char16_t* text = nullptr;
    Resolve<TGetServerTextW>("getServerPublicTW")(&text);
    EXPECT_EQ(QString::fromUtf16(text), QStringLiteral("4d19c0a8b3f2e657"));
}

TEST_F(ModuleTest, UnloadReleasesFormThenModulesAndIsSafeTwice)
{
    // A QPointer becomes null when its object is deleted, so the test can ask about the form after
    // the unload without touching freed memory.
    QPointer<TFrmFormaProcesos> form = Form(LoadW());
    QStringList released;
    for (QObject* o : Application.Components())
        QObject::connect(o, &QObject::destroyed, [&released, name = o->objectName()] { released << name; });
    unload();
    EXPECT_TRUE(form.isNull());
    // The exact reverse of the creation order, so the form goes while the data modules still
    // exist.
    EXPECT_EQ(released, (QStringList{"FrmNmIbrax", "DtmNmIbrax", "DtmGnLibre"}));
    EXPECT_TRUE(Application.Components().isEmpty());
    unload();
    // Still three: the second unload found nothing left to release.
    EXPECT_EQ(released.size(), 3);
    EXPECT_EQ(gStParUsu, QStringLiteral("ADMIN"));   // the globals keep their last values
}

TEST_F(ModuleTest, UnloadWithoutLoadReleasesNothing)
{
    unload();
    unload();
    EXPECT_TRUE(Application.Components().isEmpty());
}

TEST_F(ModuleTest, ResizingReachesTheForm)
{
    TFrmFormaProcesos* form = Form(LoadW());
    ASSERT_NE(form, nullptr);
    tamano(800, 500);
    EXPECT_EQ(form->size(), QSize(800, 500));
    // Only the height changes, so 800 by 500 becomes 800 by 420.
    altura(420);
    EXPECT_EQ(form->size(), QSize(800, 420));
    // The text flavour accepts blanks around a number: " 480 " is read as 480.
    tamanoW(u"640", u" 480 ");
    EXPECT_EQ(form->size(), QSize(640, 480));
}

struct BadSizeCase {
    const char* name;
    const char16_t* ancho;
    const char16_t* alto;
};

void PrintTo(const BadSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModuleBadSize : public ModuleTest, public testing::WithParamInterface<BadSizeCase> {};

TEST_P(ModuleBadSize, RaisesTheConversionErrorAndResizesNothing)
{
    TFrmFormaProcesos* form = Form(LoadW());
    ASSERT_NE(form, nullptr);
    // Sets a known size first, so that any part of the refused resize would show.
    tamano(700, 400);
    // The exception is thrown inside the module and caught here by type, which works only while
    // both sides share one EConvertError.
    EXPECT_THROW(tamanoW(GetParam().ancho, GetParam().alto), EConvertError);
    EXPECT_EQ(form->size(), QSize(700, 400));
}

// GoodWidthBadHeight shows that both texts must convert before either is applied. Overflow is one
// above 2147483647, the largest 32-bit signed value, and hexadecimal is refused although 0x20 is a
// number. A null text fails as an empty one does.
INSTANTIATE_TEST_SUITE_P(
    Textos, ModuleBadSize,
    testing::Values(BadSizeCase{"LetterInWidth", u"80x", u"600"},
                    BadSizeCase{"GoodWidthBadHeight", u"800", u"6.5"},
                    BadSizeCase{"EmptyWidth", u"", u"600"},
                    BadSizeCase{"NullHeight", u"800", nullptr},
                    BadSizeCase{"HexWidth", u"0x20", u"600"},
                    BadSizeCase{"Overflow", u"2147483648", u"600"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the time before a load and after an unload, when there is no form. Getting through the
// calls without a crash or an exception is the whole test.
TEST_F(ModuleTest, ResizingOutsideALoadDoesNothing)
{
    altura(300);
    tamano(300, 200);
    tamanoW(u"300", u"200");
    LoadW();
    unload();
    altura(300);
    tamano(300, 200);
    tamanoW(u"300", u"200");
    SUCCEED();
}

TEST_F(ModuleTest, FailedLoadRaisesAndKeepsTheModulesUntilUnload)
{
    // The configuration has no section with this alias, so the load fails after both data modules
    // exist and before the form does.
    EXPECT_THROW(LoadW(u"", u"", u"NO_EXISTE"), EDatabaseError);
    QStringList names;
    for (QObject* o : Application.Components())
        names << o->objectName();
    EXPECT_EQ(names, (QStringList{"DtmGnLibre", "DtmNmIbrax"}));
    unload();
    EXPECT_TRUE(Application.Components().isEmpty());
    tamano(10, 10);   // no form: nothing to resize
}

// Regression: the load read the configuration after the form existed, and when that read
// raised (an alias that writes a password) the form stayed with the application out of the
// unload's reach; releasing it once the module was unloaded crashed the host.
TEST_F(ModuleTest, RegressionFailedLoadAfterTheFormLeftItOutOfTheUnloadsReach)
{
    // The host's own protocol connects without the configuration file, so the failure comes
    // from the module's own reading of it.
    const QString bueno = dir.filePath(QStringLiteral("zelmor.ini"));
    // The lambda keeps its own copy of the good path and puts it into a copy of the session, since
    // the session it receives is const. The connection thus succeeds whatever ZELMOR_CONFIG says.
    TAppServerProtocols::Register(QStringLiteral("PROPIO"),
                                  [bueno](const TServerSession& s, const QString& servidor) {
                                      TServerSession propia = s;
                                      propia.ConfigPath = bueno;
                                      return ZAppServer::ConnectLocal(propia, servidor);
                                  });
    QFile malo(dir.filePath(QStringLiteral("malo.ini")));
    ASSERT_TRUE(malo.open(QIODevice::WriteOnly | QIODevice::Text));
    malo.write("[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=zelmor.sqlite\nPASSWORD=clave\n");
    malo.close();
    // Replaces the path set in SetUp, so the module's own reading meets the file with a password.
    qputenv("ZELMOR_CONFIG", QFile::encodeName(malo.fileName()));

    EXPECT_THROW(loadW(77, u"PROPIO", u"ZELMOR", u"", u"ADMIN", u"", u"340", u"", u""),
                 EInOutError);
    unload();
    EXPECT_TRUE(Application.Components().isEmpty());
    dlclose(handle);
    // Both pointers are cleared so that TearDown neither calls code that is no longer mapped nor
    // closes the handle twice.
    handle = nullptr;
    unload = nullptr;
    // If the failed load had left an object behind, its destructor would now run from a library
    // that is gone. Nothing may be left to release here.
    Application.ReleaseComponents();   // what a host does at its end
    TAppServerProtocols::Unregister(QStringLiteral("PROPIO"));
}

// A second load without an unload in between must first dispose of the earlier objects: the
// application ends with three components, not six.
TEST_F(ModuleTest, LoadingAgainReleasesTheFirstLoadsObjects)
{
    QPointer<TFrmFormaProcesos> first = Form(LoadW());
    QPointer<TFrmFormaProcesos> second = Form(LoadW());
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(Application.Components().size(), 3);
}

// Regression: a host that deletes its frame, and the embedded form with it, before it unloads
// must not make the unload delete the form a second time.
TEST_F(ModuleTest, RegressionFormDeletedWithTheHostFrameBeforeUnload)
{
    auto* frame = new QWidget;
    TFrmFormaProcesos* form = Form(LoadW());
    ASSERT_NE(form, nullptr);
    // Reparenting passes ownership to the frame in Qt, so deleting the frame deletes the form as
    // well.
    form->setParent(frame);
    delete frame;
    unload();
    tamano(100, 100);
    EXPECT_TRUE(Application.Components().size() == 0);
}

TEST_F(ModuleTest, OnlyTheTwelveEntryPointsAreExported)
{
    QProcess nm;
    // Lists the dynamic symbols that the library itself defines, which are what a host can look
    // up.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), ModulePath()});
    ASSERT_TRUE(nm.waitForFinished());
    ASSERT_EQ(nm.exitCode(), 0);
    QSet<QString> exported;
    for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A symbol line has three fields: address, type and name. Lines of another shape, such as
        // the empty one after the last line break, are skipped.
        if (parts.size() == 3)
            exported.insert(parts[2]);
    }
    QSet<QString> expected;
    for (const char* name : CNmIbraxExports)
        expected.insert(QString::fromLatin1(name));
    // Comparing whole sets catches an entry point that is missing as well as one exported by
    // accident.
    EXPECT_EQ(exported, expected);
    // The module's own C++ functions stay hidden.
    EXPECT_EQ(dlsym(handle, "_Z13CargarProcesoRK16TArgumentosCarga"), nullptr);
    // dlsym needs the mangled C++ name, and even with it the function must not be found.
    EXPECT_EQ(dlsym(handle, "_Z17SepararParametrosv"), nullptr);
}

} // namespace
