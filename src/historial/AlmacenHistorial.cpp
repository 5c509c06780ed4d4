// SPDX-License-Identifier: Apache-2.0
#include "AlmacenHistorial.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

// Stores run records as rows of one table and reads them back, on a connection that the store
// either owns or borrows. DeUsuario opens the per-user file and makes its table; Guardar turns a
// record into named parameters; Corridas and PorSha share one column list, one order and the row
// reader Leer. The group data is the largest detail kept apart: listings leave it out and PorSha
// fetches it for its single match.
const QString STablaHistorial = QStringLiteral("NM_HINTE");

namespace {

// The per-user file's table and indexes: the statements of the SQLite schema that name NM_HINTE,
// so the two never drift apart.
QStringList SentenciasTabla()
{
    QFile f(QStringLiteral(":/historial/schema-sqlite.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Falta el esquema de la tabla %1.").arg(STablaHistorial));
    QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Comment lines go before the split, since a semicolon inside one would cut a statement in
    // two. The split knows nothing of quotes, so the schema's statements must not hold a semicolon
    // in a literal.
    lineas.removeIf([](const QString& l) { return l.trimmed().startsWith(QLatin1String("--")); });
    QStringList sentencias;
    for (QString s : lineas.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        s = s.trimmed();
        // The space after the table name keeps out tables whose names merely begin the same way.
        // Both prefixes replaced are 12 characters long: "CREATE TABLE NM_HINTE (" becomes "CREATE
        // TABLE IF NOT EXISTS NM_HINTE (", so running it on an existing file changes nothing.
        if (s.startsWith(QLatin1String("CREATE TABLE NM_HINTE ")))
            sentencias << s.replace(0, 12, QStringLiteral("CREATE TABLE IF NOT EXISTS"));
        else if (s.startsWith(QLatin1String("CREATE INDEX IX_NM_HINTE_")))
            sentencias << s.replace(0, 12, QStringLiteral("CREATE INDEX IF NOT EXISTS"));
    }
    // A schema that was read but holds no matching statement is an error here, rather than a
    // missing table at the first query.
    if (sentencias.isEmpty())
        throw EInOutError(QStringLiteral("Falta el esquema de la tabla %1.").arg(STablaHistorial));
    return sentencias;
}

// Each P_ name must get its parameter in Guardar: 24 columns, 23 parameters and the fixed 'A' for
// ACT_ESTA.
const QString SInsertar = QStringLiteral(
    "INSERT INTO NM_HINTE (IDE_CORR, COD_EMPR, FEC_INIC, FEC_FINA, HOR_INIC, HOR_FINA, COD_USUA, "
    "NOM_MAQU, VER_PROG, EST_CORR, PAG_CODI, SEP_DECI, NRO_LINE, NRO_OMIT, SHA_ARCH, HUE_GRUP, "
    "NOM_ARCH, DET_CODI, DAT_GRUP, MOT_OMIT, TXT_ERRO, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES "
    "(:P_IDE_CORR, "
    ":P_COD_EMPR, :P_FEC_INIC, :P_FEC_FINA, :P_HOR_INIC, :P_HOR_FINA, :P_COD_USUA, :P_NOM_MAQU, "
    ":P_VER_PROG, :P_EST_CORR, :P_PAG_CODI, :P_SEP_DECI, :P_NRO_LINE, :P_NRO_OMIT, :P_SHA_ARCH, "
    ":P_HUE_GRUP, :P_NOM_ARCH, :P_DET_CODI, :P_DAT_GRUP, :P_MOT_OMIT, :P_TXT_ERRO, :P_ACT_USUA, "
    ":P_ACT_HORA, "
    "'A')");

// Leer takes these 20 columns by position, so a change of order or number here must be made there
// too. DAT_GRUP is left out on purpose of listings and read by PorSha.
const QString SColumnas = QStringLiteral(
    "SELECT IDE_CORR, COD_EMPR, FEC_INIC, FEC_FINA, HOR_INIC, HOR_FINA, COD_USUA, NOM_MAQU, "
    "VER_PROG, EST_CORR, PAG_CODI, SEP_DECI, NRO_LINE, NRO_OMIT, SHA_ARCH, HUE_GRUP, NOM_ARCH, "
    "DET_CODI, MOT_OMIT, TXT_ERRO FROM NM_HINTE ");
// The id settles equal end times, which makes the order definite; ids from NuevoRegistro begin
// with a UTC time and so sort by it.
const QString SOrden = QStringLiteral(" ORDER BY HOR_FINA DESC, IDE_CORR DESC");

TDateTime Momento(const QDateTime& t)
{
    return QDateTimeToDateTime(t);
}

// Kept as a JSON array, so a reason may itself hold line breaks or commas.
QString TextoMotivos(const QStringList& motivos)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(motivos)).toJson(QJsonDocument::Compact));
}

// Empty or malformed text gives an empty list, so a row without reasons still reads.
QStringList MotivosDe(const QString& texto)
{
    QStringList m;
    for (const QJsonValue& v : QJsonDocument::fromJson(texto.toUtf8()).array())
        m << v.toString();
    return m;
}

// SQLite keeps the date-times as text; the servers as date-times.
TDateTime Momento(const TRecordSet& f, int fila, int col)
{
    const TFieldType tipo = f.Column(col).DataType;
    if (tipo == ftDate || tipo == ftDateTime || tipo == ftTimeStamp)
        return f.AsDateTime(fila, col);
    const QString texto = f.AsString(fila, col).trimmed();
    // Tried from the fullest to the shortest, as each format must match the whole text.
    // "2024-03-05 10:20:30" fails the first, for want of milliseconds, and is read by the second;
    // "2024-03-05" reaches the third and means midnight.
    for (const char* formato : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(texto, QLatin1String(formato));
        if (t.isValid())
            return QDateTimeToDateTime(t);
    }
    throw EConvertError(QStringLiteral("Historial: '%1' no es una fecha.").arg(texto));
}

TRegistroCorrida Leer(const TRecordSet& f, int fila)
{
    // c moves on by one with each read, so these statements must stay in the order of SColumnas.
    int c = 0;
    TRegistroCorrida r;
    r.Id = f.AsString(fila, c++);
    r.Empresa = static_cast<std::int16_t>(f.AsInteger(fila, c++));
    // The period's limits are whole days; int drops any time of day.
    r.Desde = int(Momento(f, fila, c++));
    r.Hasta = int(Momento(f, fila, c++));
    r.Inicio = DateTimeToQDateTime(Momento(f, fila, c++));
    r.Fin = DateTimeToQDateTime(Momento(f, fila, c++));
    r.Usuario = f.AsString(fila, c++).trimmed();
    r.Maquina = f.AsString(fila, c++).trimmed();
    r.Version = f.AsString(fila, c++).trimmed();
    r.Resultado = ResultadoDeTexto(f.AsString(fila, c++).trimmed());
    r.CodePage = f.AsString(fila, c++).trimmed();
    // Not trimmed, unlike its neighbours: a separator that is a space would be lost.
    r.SeparadorDecimal = f.AsString(fila, c++);
    r.Lineas = int(f.AsInteger(fila, c++));
    r.Omitidas = int(f.AsInteger(fila, c++));
    r.ShaArchivo = f.AsString(fila, c++).trimmed().toLatin1();
    r.Huella = f.AsString(fila, c++).trimmed().toLatin1();
    r.Archivo = f.AsString(fila, c++);
    const QString codigos = f.AsString(fila, c++);
    // A row without codes leaves the list empty instead of parsing empty text as JSON.
    if (!codigos.isEmpty())
        r.Codigos = CodigosDeJson(codigos.toUtf8());
    r.Motivos = MotivosDe(f.AsString(fila, c++));
    r.Mensaje = f.AsString(fila, c++);
    return r;
}

std::vector<TRegistroCorrida> LeerTodas(const TRecordSet& filas)
{
    std::vector<TRegistroCorrida> v;
    for (int i = 0; i < filas.RowCount(); ++i)
        v.push_back(Leer(filas, i));
    return v;
}

}  // namespace

// Only builds the path; DeUsuario makes the folder. A relative XDG_DATA_HOME is ignored like an
// empty one, so the file does not depend on the working directory.
QString ArchivoHistorialUsuario()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("zelmor/historial.sqlite"));
}

// The connection is borrowed: propia_ stays null, and `db` must outlive the store.
TAlmacenSql::TAlmacenSql(TDirectDatabase& db, QString nombre) : db_(db), nombre_(std::move(nombre))
{
}

// db_ refers to the object in propia_, which works because propia_ is declared, and so
// initialised, first.
TAlmacenSql::TAlmacenSql(std::unique_ptr<TDirectDatabase> propia, QString nombre)
    : propia_(std::move(propia)), db_(*propia_), nombre_(std::move(nombre))
{
}

TAlmacenSql::~TAlmacenSql() = default;

std::unique_ptr<TAlmacenSql> TAlmacenSql::DeUsuario(const QString& archivo)
{
    const QString carpeta = QFileInfo(archivo).absolutePath();
    // Private to its user: the history names files and the user's runs.
    if (!QDir().mkpath(carpeta))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta del historial %1").arg(carpeta));
    auto db = std::make_unique<TDirectDatabase>();
    db->SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("DATABASE=") + archivo});
    // Makes SQLite wait up to 5 seconds for another process's lock before failing. It comes first
    // so that it also covers the table statements.
    db->ExecSQL(QStringLiteral("PRAGMA busy_timeout = 5000"));
    for (const QString& sentencia : SentenciasTabla())
        db->ExecSQL(sentencia);
    // Comes after the statements because they are what puts the file on disk.
    QFile::setPermissions(archivo, QFile::ReadOwner | QFile::WriteOwner);
    return std::unique_ptr<TAlmacenSql>(
        new TAlmacenSql(std::move(db), QStringLiteral("el historial %1").arg(archivo)));
}

void TAlmacenSql::Guardar(const TRegistroCorrida& r)
{
    TParams p;
    const auto texto = [&p](const char* nombre, const QString& valor) {
        p.CreateParam(ftString, QLatin1String(nombre)).SetAsString(valor);
    };
    const auto fecha = [&p](const char* nombre, TDateTime valor) {
        p.CreateParam(ftDateTime, QLatin1String(nombre)).SetAsDateTime(valor);
    };
    const auto entero = [&p](const char* nombre, int valor) {
        p.CreateParam(ftInteger, QLatin1String(nombre)).SetAsInteger(valor);
    };
    texto("P_IDE_CORR", r.Id);
    p.CreateParam(ftSmallint, QStringLiteral("P_COD_EMPR")).SetAsSmallInt(r.Empresa);
    fecha("P_FEC_INIC", r.Desde);
    fecha("P_FEC_FINA", r.Hasta);
    fecha("P_HOR_INIC", Momento(r.Inicio));
    fecha("P_HOR_FINA", Momento(r.Fin));
    // Texts are cut to a fixed length before they are bound, so a long name or path loses its end.
    // The user is kept twice, as 64 characters here and as 8 in P_ACT_USUA.
    texto("P_COD_USUA", r.Usuario.left(64));
    texto("P_NOM_MAQU", r.Maquina.left(255));
    texto("P_VER_PROG", r.Version.left(20));
    texto("P_EST_CORR", TextoResultado(r.Resultado));
    texto("P_PAG_CODI", r.CodePage.left(20));
    texto("P_SEP_DECI", r.SeparadorDecimal.left(1));
    entero("P_NRO_LINE", r.Lineas);
    entero("P_NRO_OMIT", r.Omitidas);
    texto("P_SHA_ARCH", QString::fromLatin1(r.ShaArchivo));
    texto("P_HUE_GRUP", QString::fromLatin1(r.Huella));
    texto("P_NOM_ARCH", r.Archivo.left(1000));
    texto("P_DET_CODI", QString::fromUtf8(CodigosComoJson(r.Codigos)));
    // The groups go in a memo parameter of their own, apart from the per-code summary in
    // P_DET_CODI.
    p.CreateParam(ftMemo, QStringLiteral("P_DAT_GRUP")).SetAsUtf8(GruposComoJson(r.Codigos));
    texto("P_MOT_OMIT", TextoMotivos(r.Motivos));
    texto("P_TXT_ERRO", r.Mensaje);
    texto("P_ACT_USUA", r.Usuario.left(8));
    fecha("P_ACT_HORA", Momento(r.Fin));
    db_.ExecSQL(SInsertar, p);
}

std::vector<TRegistroCorrida> TAlmacenSql::Corridas(std::optional<std::int16_t> empresa)
{
    TParams p;
    // The query without a filter has no place for P_COD_EMPR, so the parameter is added only
    // below.
    if (!empresa)
        return LeerTodas(db_.Query(SColumnas + SOrden, p));
    p.CreateParam(ftSmallint, QStringLiteral("P_COD_EMPR")).SetAsSmallInt(*empresa);
    return LeerTodas(db_.Query(SColumnas + QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR") + SOrden, p));
}

std::optional<TRegistroCorrida> TAlmacenSql::PorSha(const QByteArray& sha)
{
    TParams p;
    p.CreateParam(ftString, QStringLiteral("P_SHA_ARCH")).SetAsString(QString::fromLatin1(sha));
    const TRecordSet filas =
        db_.Query(SColumnas + QStringLiteral("WHERE SHA_ARCH = :P_SHA_ARCH") + SOrden, p);
    if (filas.RowCount() == 0)
        return std::nullopt;
    // Rows come newest first, so row 0 is the latest run that wrote these bytes.
    TRegistroCorrida r = Leer(filas, 0);
    TParams id;
    id.CreateParam(ftString, QStringLiteral("P_IDE_CORR")).SetAsString(r.Id);
    const TRecordSet grupos =
        db_.Query(QStringLiteral("SELECT DAT_GRUP FROM NM_HINTE WHERE IDE_CORR = :P_IDE_CORR"), id);
    // GruposDeJson fills the codes that Leer has already made, so it must follow it. A null leaves
    // them without groups.
    if (grupos.RowCount() > 0 && !grupos.IsNull(0, 0))
        GruposDeJson(grupos.AsString(0, 0).toUtf8(), r.Codigos);
    return r;
}
