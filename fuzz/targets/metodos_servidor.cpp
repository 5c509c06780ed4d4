// SPDX-License-Identifier: Apache-2.0
// The application server's late-bound methods ("EjecutarSQL", "DiviPol") fed arguments of every
// shape a client can send: any kind of variant, arrays nested or empty, too few or too many
// elements. Each answers status 0 or 1 and never raises; with 1, args[2] holds the reason.
// EjecutarSQL's statements are a few fixed ones or "SELECT " and a text of the input spelling no
// keyword: a method that runs what a client sends is its contract, the arguments' shape is what
// is fuzzed here.
#include "FuzzInput.h"
#include "appserver/ServerMethods.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QTemporaryDir>

namespace {

// Never destroyed: the connection would outlive Qt Sql's own state at exit.
TDirectDatabase& Base()
{
    static QTemporaryDir carpeta;
    static TDirectDatabase& db = *new TDirectDatabase;
    static const bool lista = [] {
        db.SetParams({QStringLiteral("DriverID=SQLite"),
                      QStringLiteral("DATABASE=") + carpeta.filePath(QStringLiteral("m.sqlite"))});
        // Each input writes rows: no waiting for the disk.
        db.ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
        db.ExecSQL(QStringLiteral("CREATE TABLE gn_paise (cod_pais SMALLINT NOT NULL, nom_pais VARCHAR(40))"));
        db.ExecSQL(QStringLiteral("CREATE TABLE gn_divip (cod_pais SMALLINT NOT NULL, cod_dpto SMALLINT "
                                  "NOT NULL, cod_mpio SMALLINT NOT NULL, cod_loca SMALLINT NOT NULL, "
                                  "nom_mpio VARCHAR(60))"));
        db.ExecSQL(QStringLiteral("INSERT INTO gn_paise VALUES (170, 'COLOMBIA')"));
        db.ExecSQL(QStringLiteral("INSERT INTO gn_divip VALUES (170, 5, 0, 0, 'ANTIOQUIA'), "
                                  "(170, 5, 1, 0, 'MEDELLIN'), (170, 5, 1, 14, 'POBLADO')"));
        db.ExecSQL(QStringLiteral("CREATE TABLE LOG (N INTEGER, S TEXT)"));
        return true;
    }();
    (void)lista;
    return db;
}

const char* const Sentencias[] = {
    "DELETE FROM LOG WHERE N = :P_N",
    "INSERT INTO LOG (N, S) VALUES (:P_N, :P_S)",
    "UPDATE LOG SET S = :P_S WHERE N = :P_N AND S = :P_S",
    "{IF MSSQL}DELETE FROM NO_EXISTE{fi}{IF SQLite}DELETE FROM LOG{fi}",
    "DELETE FROM NO_EXISTE",
    "INSERT INTO LOG (N) VALUES (:P_N); DELETE FROM LOG",
    "",
};

// Reads variants off the input: each byte picks a kind, the next bytes its value.
class TLector {
public:
    TLector(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Fin() const { return pos_ >= size_; }
    uint8_t Byte() { return Fin() ? 0 : data_[pos_++]; }

    Variant Valor(int profundidad)
    {
        switch (Byte() % 12) {
        case 0: return Variant();
        case 1: return Variant::Null();
        case 2: return Variant(int16_t(Byte() << 8 | Byte()));
        case 3: return Variant(int(Byte() << 24 | Byte() << 16 | Byte() << 8 | Byte()));
        case 4: return Variant(double(int8_t(Byte())) / 4);
        case 5: return Variant(Byte() % 2 == 0);
        case 6: return Variant::fromDate(double(Byte() << 8 | Byte()));
        case 7: return Variant(Texto());
        case 8: return Variant(QString::fromLatin1(Sentencias[Byte() % std::size(Sentencias)]));
        case 9: return Variant(QStringLiteral("SELECT ") + Texto());
        case 10: return Variant(static_cast<long long>(Byte()) * 1000000007LL);
        default: {
            QVector<Variant> elementos;
            const int n = profundidad > 2 ? 0 : Byte() % 6;
            for (int i = 0; i < n; ++i) elementos << Valor(profundidad + 1);
            return Variant::fromArray(elementos);
        }
        }
    }

private:
    // Up to 40 characters of an alphabet that spells parameters, literals and arithmetic but no
    // keyword, so that no text attaches or writes a file.
    QString Texto()
    {
        static const char alfabeto[] = "0123456789+-*/(),'\" .:;?PNS_\xc3\xa9";
        QString t;
        for (int n = Byte() % 40; n > 0 && !Fin(); --n)
            t += QLatin1Char(alfabeto[Byte() % (sizeof(alfabeto) - 1)]);
        return t;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void Llamar(int (*metodo)(TDirectDatabase&, QVector<Variant>&), QVector<Variant> args,
            const QString& detalle)
{
    int estado = -1;
    FUZZ_CHECK(!fuzz::Raises<std::exception>([&] { estado = metodo(Base(), args); }, detalle),
               detalle);
    FUZZ_CHECK(estado == 0 || estado == 1, detalle);
    if (estado == 1)
        FUZZ_CHECK(args.size() >= 3 && args[2].isString() && !args[2].toString().isEmpty(), detalle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Base().ExecSQL(QStringLiteral("DELETE FROM LOG"));
    TLector lector(data, size);
    QVector<Variant> args;
    const int n = lector.Byte() % 5;
    for (int i = 0; i < n; ++i) args << lector.Valor(0);
    const QString detalle = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data),
                                                           qsizetype(size)).toHex());
    Llamar(&ServerMethods::EjecutarSQL, args, detalle);
    Llamar(&ServerMethods::DiviPol, args, detalle);
    return 0;
}
