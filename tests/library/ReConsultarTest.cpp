// SPDX-License-Identifier: Apache-2.0
// ReConsultar over both dataset families (the remote dataset on an in-process application
// server, the direct query), on one SQLite file: when it skips the requery, how it assigns the
// values by the parameters' declared types, and what it refuses.
#include "library/UGnLibre.h"

#include "appserver/LocalAppServer.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Familia { Remoto, Directo };

// Both connections are built from these lines, so the application server reads the same file that
// the fixture fills through db.
QStringList ParametrosSqlite(const QTemporaryDir& dir)
{
    return {QStringLiteral("DriverID=SQLite"), "DATABASE=" + dir.filePath("r.sqlite")};
}

// Each test runs once per family through the base pointer ds. Crear builds the dataset, Llamar
// hands it to ReConsultar as its concrete class, and the two counters tell a real requery from a
// mere move to the first row.
class ReConsultarTest : public testing::TestWithParam<Familia> {
protected:
    void SetUp() override
    {
        db.SetParams(ParametrosSqlite(dir));
        db.ExecSQL("CREATE TABLE T (ID INTEGER, NOMBRE TEXT)");
        // The name A on both 10 and 30 gives two rows for the values 10 and A, and one for 20 and
        // A.
        db.ExecSQL("INSERT INTO T VALUES (10, 'A'), (20, 'B'), (30, 'A')");
        // The server takes ownership of a connection of its own, so the remote family does not
        // share db with the direct one.
        auto servidorDb = std::make_unique<TDirectDatabase>();
        servidorDb->SetParams(ParametrosSqlite(dir));
        conexion.SetServer(std::make_shared<TLocalAppServer>(
            TServerObject{"Prueba.Reconsulta", {"DtsPPrueba"}, {}, {}}, std::move(servidorDb)));
    }

    // The dataset of the family with the lines and the declared types of its parameters.
    TDataSet& Crear(const QStringList& pLineas, std::initializer_list<TFieldType> pTipos)
    {
        if (GetParam() == Familia::Remoto) {
            auto* r = new TRemoteDataSet(&dueno);
            r->SetRemoteServer(&conexion);
            r->SetProviderName("DtsPPrueba");
            r->SQL().Assign(pLineas);
            ds = r;
        } else {
            auto* q = new TDirectQuery(&dueno);
            q->SetConnection(&db);
            q->SQL().Assign(pLineas);
            ds = q;
        }
        // The name is part of the message ReConsultar raises for a parameter without a value,
        // which two tests compare in full.
        ds->SetName("QryPrueba");
        int i = 0;
        // The parameters come from the SQL text, so the types can only be set after the lines are
        // assigned. They go by position, and there must not be more types than parameters.
        for (TFieldType t : pTipos) ds->Params()[i++].SetDataType(t);
        // Counting both events separates a reopening (one close, one open) from a first opening
        // (no close).
        ds->AfterOpen = [this](TDataSet*) { ++aperturas; };
        ds->AfterClose = [this](TDataSet*) { ++cierres; };
        return *ds;
    }

    TDataSet& CrearDos()
    {
        return Crear({"SELECT ID, NOMBRE FROM T", "WHERE ID >= :P_ID AND NOMBRE = :P_NOMBRE",
                      "ORDER BY ID"},
                     {ftInteger, ftString});
    }

    // Leaves pBoForzar at its default; the other overload passes it on. The cast gives null for a
    // direct query, which selects the second branch.
    void Llamar(const QVector<Variant>& pValores)
    {
        if (auto* r = qobject_cast<TRemoteDataSet*>(ds))
            TDtmGnLibre::ReConsultar(r, pValores);
        else
            TDtmGnLibre::ReConsultar(qobject_cast<TDirectQuery*>(ds), pValores);
    }

    void Llamar(const QVector<Variant>& pValores, bool pBoForzar)
    {
        if (auto* r = qobject_cast<TRemoteDataSet*>(ds))
            TDtmGnLibre::ReConsultar(r, pValores, pBoForzar);
        else
            TDtmGnLibre::ReConsultar(qobject_cast<TDirectQuery*>(ds), pValores, pBoForzar);
    }

    // Opened with 10 and A and moved off its first row.
    void AbiertoEnSegundaFila()
    {
        // ID >= 10 with name A selects the rows 10 and 30, so one Next stands on the second. From
        // there a return to row 1 is visible.
        CrearDos();
        ds->Params()[0].SetAsInteger(10);
        ds->Params()[1].SetAsString("A");
        ds->Open();
        ds->Next();
        ASSERT_EQ(ds->RecNo(), 2);
        // Reset after Open, so that a test counts only what its own call to ReConsultar does.
        aperturas = cierres = 0;
    }

    // Members are destroyed in reverse order. The folder goes last, after the connections to the
    // file in it, and dueno deletes its datasets while db and conexion still exist.
    QTemporaryDir dir;
    TDirectDatabase db;
    TRemoteConnection conexion;
    QObject dueno;
    TDataSet* ds = nullptr;
    int aperturas = 0;
    int cierres = 0;
};

TEST_P(ReConsultarTest, OpenWithEqualValuesIsOnlyMovedToItsFirstRecord)
{
    AbiertoEnSegundaFila();
    // These are the values the dataset was opened with, so there is nothing to fetch: no event
    // fires and only the position changes.
    Llamar({10, "A"});
    EXPECT_EQ(aperturas, 0);
    EXPECT_EQ(cierres, 0);
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST_P(ReConsultarTest, ForcedRequeryClosesAndReopens)
{
    AbiertoEnSegundaFila();
    // Same values as the open dataset, so only the flag can cause the close and the open counted
    // here.
    Llamar({10, "A"}, true);
    EXPECT_EQ(cierres, 1);
    EXPECT_EQ(aperturas, 1);
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST_P(ReConsultarTest, NewValuesRequeryOnTheFirstRecord)
{
    AbiertoEnSegundaFila();
    // ID >= 20 with name A leaves only row 30; the old result would still have two records.
    Llamar({20, "A"});
    EXPECT_EQ(aperturas, 1);
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 30);
}

TEST_P(ReConsultarTest, EmptyListAlwaysRequeriesAndNeedsEveryValue)
{
    AbiertoEnSegundaFila();
    // With no values to compare or assign, the query runs again with the parameters as they stand.
    Llamar({});
    EXPECT_EQ(cierres, 1);
    EXPECT_EQ(aperturas, 1);

    ds->Close();
    ds->Params()[0].Clear();
    try {
        Llamar({});
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message counts parameters from 1, so the cleared Params()[0] is reported as number
        // 1.
        EXPECT_EQ(e.Message(), QString::fromUtf8("No se ha asignado el parámetro 1 de la "
                                                 "consulta QryPrueba"));
    }
    EXPECT_FALSE(ds->Active());
}

TEST_P(ReConsultarTest, NullElementRequeriesAndKeepsItsParameter)
{
    AbiertoEnSegundaFila();
    // A null says "leave this parameter alone", yet it also prevents the skip: the dataset reopens
    // although 10 and A are still in force.
    Llamar({Variant::Null(), "A"});
    EXPECT_EQ(aperturas, 1);
    EXPECT_EQ(ds->Params()[0].Value(), Variant(10));
    // An empty Variant acts like Null. The kept 10 together with the new B selects row 20.
    Llamar({Variant(), "B"});
    EXPECT_EQ(ds->Params()[0].Value(), Variant(10));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 20);
}

TEST_P(ReConsultarTest, ClosedDatasetIsAlwaysOpened)
{
    CrearDos();
    ds->Params()[0].SetAsInteger(10);
    ds->Params()[1].SetAsString("A");
    // The values already match, so this shows that the comparison alone does not decide: a closed
    // dataset is opened all the same.
    Llamar({10, "A"});
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(aperturas, 1);
}

TEST_P(ReConsultarTest, ThirdParameterWithoutValueIsRefused)
{
    Crear({"SELECT ID FROM T WHERE ID >= :P_ID AND NOMBRE = :P_NOMBRE AND ID <> :P_TRES"},
          {ftInteger, ftString, ftInteger});
    try {
        // Two values for three parameters are accepted as a list; the refusal comes from the third
        // one having no value of its own.
        Llamar({20, "B"});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("No se ha asignado el parámetro 3 de la "
                                                 "consulta QryPrueba"));
    }
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->Params()[1].Value(), Variant("B"));   // assigned before the refusal

    // Once it holds a value, the same short list works. The 0 excludes no row, and ID >= 20 with
    // name B finds row 20.
    ds->Params()[2].SetAsInteger(0);
    Llamar({20, "B"});
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 20);
}

TEST_P(ReConsultarTest, TextDigitsGoToAnIntegerParameterAsAnInteger)
{
    CrearDos();
    Llamar({"15", "A"});
    // The kind is checked besides the value, to show that the text "15" was converted and not
    // stored as text. ID >= 15 with name A then finds row 30.
    EXPECT_EQ(VarType(ds->Params()[0].Value()), varInteger);
    EXPECT_EQ(ds->Params()[0].Value(), Variant(15));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 30);
}

TEST_P(ReConsultarTest, EmptyResultLeavesTheDatasetOpenAndEmpty)
{
    CrearDos();
    Llamar({99, "Z"});
    // No rows is a normal outcome, not an error, so callers must test IsEmpty and not Active.
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(ds->IsEmpty());
}

TEST_P(ReConsultarTest, ValueListLongerThanTheParametersIsAnIndexError)
{
    AbiertoEnSegundaFila();
    // The equality test reaches position 2: the dataset stays as it was.
    EXPECT_THROW(Llamar({10, "A", 1}), ERangeError);
    EXPECT_TRUE(ds->Active());
    // The test stops at the first difference: the assignment fails, the dataset is closed.
    EXPECT_THROW(Llamar({11, "A", 1}), ERangeError);
    EXPECT_FALSE(ds->Active());
}

TEST_P(ReConsultarTest, ValueThatDoesNotConvertLeavesTheDatasetClosed)
{
    AbiertoEnSegundaFila();
    // "diez" differs from the current 10, so the dataset is closed before the assignment, and the
    // failed conversion leaves no way back to the old rows.
    EXPECT_THROW(Llamar({"diez", "A"}), Exception);
    EXPECT_FALSE(ds->Active());
}

INSTANTIATE_TEST_SUITE_P(Familias, ReConsultarTest,
                         testing::Values(Familia::Remoto, Familia::Directo),
                         [](const auto& info) {
                             return info.param == Familia::Remoto ? "Remoto" : "Directo";
                         });

// The assignment by declared type, then by the variant's kind.
struct TCasoAsignacion {
    // Nombre becomes part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* Nombre;
    // Declarado is the type set before the call. Tipo and Clase are the parameter's type and its
    // value's kind afterwards, which may differ from it.
    TFieldType Declarado;
    Variant Valor;
    TFieldType Tipo;
    TVarType Clase;
    Variant Esperado;
};

class AsignacionPorTipo : public testing::TestWithParam<TCasoAsignacion> {};

TEST_P(AsignacionPorTipo, ConvertsByTheDeclaredTypeThenByTheVariant)
{
    QTemporaryDir dir;
    TDirectDatabase db;
    db.SetParams(ParametrosSqlite(dir));
    TDirectQuery qry;
    qry.SetConnection(&db);
    // The statement reads no table, so the new file needs no schema and the one parameter takes
    // any type under test.
    qry.SQL().Add("SELECT :P AS V");
    qry.Params()[0].SetDataType(GetParam().Declarado);
    TDtmGnLibre::ReConsultar(&qry, {GetParam().Valor});
    const TParam& p = qry.Params()[0];
    EXPECT_EQ(p.DataType(), GetParam().Tipo);
    EXPECT_EQ(VarType(p.Value()), GetParam().Clase);
    EXPECT_EQ(p.Value(), GetParam().Esperado);
    EXPECT_TRUE(qry.Active());
}

// The fraction, three quarters of a day, must survive even under ftDate.
const Variant kFecha = Variant::fromDate(45000.75);

// 70000 keeps its low 16 bits: 70000 - 65536 = 4464. ftWord and ftCurrency end as ftInteger and
// ftFloat, so the declared type is not always the final one. With ftUnknown the variant's kind
// decides, and a date becomes ftDateTime. The declared ftBoolean does not hold either: a byte
// turns it into ftInteger.
INSTANTIATE_TEST_SUITE_P(
    Casos, AsignacionPorTipo,
    testing::Values(
        TCasoAsignacion{"NumeroATexto", ftString, 15, ftString, varUString, "15"},
        TCasoAsignacion{"SmallintGuardaLos16BitsBajos", ftSmallint, 70000, ftSmallint,
                        varSmallint, Variant(int16_t(4464))},
        TCasoAsignacion{"TextoAEntero", ftInteger, "15", ftInteger, varInteger, 15},
        TCasoAsignacion{"WordComoEntero", ftWord, int16_t(7), ftInteger, varInteger, 7},
        TCasoAsignacion{"MonedaComoReal", ftCurrency, 2.5, ftFloat, varDouble, 2.5},
        TCasoAsignacion{"FechaComoDias", ftDate, kFecha, ftDate, varDate, kFecha},
        TCasoAsignacion{"RealAFechaHora", ftDateTime, 45000.5, ftDateTime, varDate,
                        Variant::fromDate(45000.5)},
        TCasoAsignacion{"FechaATipoDesconocido", ftUnknown, kFecha, ftDateTime, varDate, kFecha},
        TCasoAsignacion{"SmallintPorClase", ftUnknown, int16_t(3), ftSmallint, varSmallint,
                        int16_t(3)},
        TCasoAsignacion{"ByteComoEntero", ftBoolean, uint8_t(1), ftInteger, varInteger, 1},
        TCasoAsignacion{"TextoPorClase", ftUnknown, "abc", ftString, varUString, "abc"},
        TCasoAsignacion{"Int64ComoVariante", ftUnknown, 5LL, ftLargeint, varInt64, 5LL},
        TCasoAsignacion{"BooleanoComoVariante", ftUnknown, true, ftBoolean, varBoolean, true}),
    [](const auto& info) { return std::string(info.param.Nombre); });

}  // namespace
