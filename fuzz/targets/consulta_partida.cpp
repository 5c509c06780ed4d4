// SPDX-License-Identifier: Apache-2.0
// The interface's grouped query split by processing date (ConsultaPartida) against the single
// query on random movements: the same rows, in the same order, with the same values. Each input
// is a few rows; each byte picks a value of a small set for the grouping columns (so that groups
// and ties happen), the processing date among the days of the range and the times on and around
// the pieces' bounds, in the text forms SQLite may hold; texts that are no date and numbers in
// text columns too.
#include "FuzzInput.h"
#include "appserver/ConsultaPartida.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QTemporaryDir>
#include <QThread>

namespace {

const QString TextoAgrupado = QStringLiteral(
    " SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC,  COD_CONC, COD_IPRO, "
    "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, SUM (VAL_TRAN) AS VAL_TRAN  FROM NM_NCMOV  "
    "WHERE (FEC_PROC >= :P_FEC_INIC) AND (FEC_PROC <= :P_FEC_FINA) GROUP BY TIP_CONT, CCO_RELA, "
    "COD_CUEN, SUB_CUE1,  COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, "
    "CAM_RELA, NAT_TRAN ");

const TDateTime Desde = EncodeDate(2026, 1, 1);
const TDateTime Hasta = EncodeDate(2026, 1, 10);

TDirectDatabase& Base()
{
    static QTemporaryDir carpeta;
    // Never destroyed: it would outlive Qt Sql's own state at exit.
    static TDirectDatabase& db = *new TDirectDatabase;
    static const bool lista = [] {
        db.SetParams({QStringLiteral("DriverID=SQLite"),
                      QStringLiteral("DATABASE=") + carpeta.filePath(QStringLiteral("p.sqlite"))});
        // Each input writes rows: no waiting for the disk.
        db.ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
        db.ExecSQL(QStringLiteral(
            "CREATE TABLE NM_NCMOV (TIP_CONT CHAR(1), CCO_RELA VARCHAR(30), COD_CUEN VARCHAR(30), "
            "SUB_CUE1 VARCHAR(20), VAL_TRAN DOUBLE PRECISION, COD_TREL VARCHAR(30), "
            "FEC_PROC TIMESTAMP, COD_CONC SMALLINT, COD_IPRO SMALLINT, OBS_ERVA VARCHAR(250), "
            "NRO_DOCU VARCHAR(20), COD_CCOS SMALLINT, CAM_RELA CHAR(20), NAT_TRAN CHAR(1))"));
        return true;
    }();
    (void)lista;
    return db;
}

TParams Fechas()
{
    TParams p;
    p.CreateParam(ftDateTime, QStringLiteral("P_FEC_INIC")).SetAsDateTime(Desde);
    p.CreateParam(ftDateTime, QStringLiteral("P_FEC_FINA")).SetAsDateTime(Hasta);
    return p;
}

class TLector {
public:
    TLector(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Fin() const { return pos_ >= size_; }
    uint8_t Byte() { return Fin() ? 0 : data_[pos_++]; }
    template <size_t N>
    const char* De(const char* const (&valores)[N]) { return valores[Byte() % N]; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

const char* const Claves[] = {"NULL", "''", "'A'", "'a'", "'10'", "'9'", "'B'", "10", "'é'"};
const char* const Horas[] = {"", " 00:00:00", " 00:00:00.000", "T00:00:00", " 12:00:00",
                             " 23:59:59", " 23:59:59.999", " 23:59:59.9999"};
const char* const Valores[] = {"1", "2.5", "-3", "NULL", "'x'", "0.1", "1e300"};

void InsertarFila(TLector& l)
{
    const int dia = l.Byte() % 12;   // the day before the range to the day after it
    const QString fecha =
        l.Byte() % 16 == 0
            ? QStringLiteral("'no es fecha'")
            : QStringLiteral("'2026-01-%1%2'")
                  .arg(dia == 0 ? 1 : dia > 10 ? 11 : dia, 2, 10, QLatin1Char('0'))
                  .arg(QLatin1String(dia == 0 ? " " : l.De(Horas)));
    Base().ExecSQL(QStringLiteral("INSERT INTO NM_NCMOV VALUES ('%1', %2, %3, '01', %4, %5, %6, "
                                  "%7, %8, 'o', 'D-1', %9, '1', 'D')")
                       .arg(QLatin1Char("NCX"[l.Byte() % 3]))
                       .arg(QLatin1String(l.De(Claves)), QLatin1String(l.De(Claves)),
                            QLatin1String(l.De(Valores)), QLatin1String(l.De(Claves)), fecha,
                            QLatin1String(l.De(Claves)), QLatin1String(l.De(Claves)),
                            QLatin1String(l.De(Claves))));
}

// A value of both results alike: the processing date as the date it reads as (the pieces hand it
// over converted, the single query as the text SQLite holds), the rest as its text.
bool Igual(const TRecordSet& a, const TRecordSet& b, int r, int c)
{
    if (a.IsNull(r, c) != b.IsNull(r, c)) return false;
    if (c == 5) {   // FEC_PROC
        TDateTime da = 0, db = 0;
        const bool fa = !fuzz::Raises<EConvertError>([&] { da = a.AsDateTime(r, c); }, QString());
        const bool fb = !fuzz::Raises<EConvertError>([&] { db = b.AsDateTime(r, c); }, QString());
        if (fa && fb) return da == db;
        if (fa != fb) return false;
    }
    return a.AsString(r, c) == b.AsString(r, c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDirectDatabase& db = Base();
    db.ExecSQL(QStringLiteral("DELETE FROM NM_NCMOV"));
    TLector lector(data, size);
    for (int filas = 0; !lector.Fin() && filas < 200; ++filas)
        InsertarFila(lector);
    const TParams p = Fechas();
    const TRecordSet unica = db.Query(TextoAgrupado, p);
    const std::optional<TRecordSet> partida = ConsultaPartida::Ejecutar(db, TextoAgrupado, p);
    const QString detalle = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).toHex());
    if (QThread::idealThreadCount() < 2) return 0;   // nothing is split on one processor
    FUZZ_CHECK(partida.has_value(), detalle);
    FUZZ_CHECK(partida->RowCount() == unica.RowCount(), detalle);
    FUZZ_CHECK(partida->ColumnCount() == unica.ColumnCount(), detalle);
    for (int r = 0; r < unica.RowCount(); ++r)
        for (int c = 0; c < unica.ColumnCount(); ++c)
            FUZZ_CHECK(Igual(*partida, unica, r, c),
                       detalle + QStringLiteral(" fila %1 columna %2: %3 / %4")
                                     .arg(r).arg(c).arg(partida->AsString(r, c), unica.AsString(r, c)));
    return 0;
}
