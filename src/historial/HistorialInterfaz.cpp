// SPDX-License-Identifier: Apache-2.0
#include "HistorialInterfaz.h"

#include "Manifiesto.h"
#include "Sha256.h"

#include "interface/DNmIbrax.h"
#include "interface/GeneradorInterfaz.h"
#include "library/UGnLibre.h"
#include "suite/data/Configuration.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "progress/InfoProcesoPrestado.h"
#include "suite/data/RemoteDataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <future>

#include <pwd.h>
#include <unistd.h>

namespace {

// Records each export run, warns of overlapping periods, and checks whether an old export still
// matches the data. TCorridaHistorial observes the generator while it writes, gathering row
// digests, the file's hash and the reasons for rows left out, and ends with a full record.
// THistorial saves that record to one or two stores and searches them. Verificar repeats a
// recorded run in a temporary folder and compares the two records. Trouble with the history mostly
// becomes a warning in Avisos, so that the export itself goes on.
constexpr int MaxMotivos = 1000;   // reasons kept per run; the rest only counted

// Reads a two-way setting without regard to case. A missing or empty key is false, while an
// unknown word raises an error that lists the accepted ones: Historial=BASE gives true and
// Historial=otro raises.
bool Clave(const TIniFile& ini, const char* clave, const QStringList& si, const QStringList& no)
{
    const QString valor =
        ini.ReadString(QStringLiteral("Zelmor"), QLatin1String(clave), {}).trimmed();
    for (const QString& s : si)
        if (valor.compare(s, Qt::CaseInsensitive) == 0) return true;
    if (valor.isEmpty()) return false;
    for (const QString& n : no)
        if (valor.compare(n, Qt::CaseInsensitive) == 0) return false;
    throw EInOutError(QStringLiteral("%1: [Zelmor] %2=%3 no es un valor válido (se espera %4).")
                          .arg(ini.FileName(), QLatin1String(clave), valor,
                               (si + no).join(QStringLiteral(" o "))));
}

QString SistemaUsuario()
{
    QString u = qEnvironmentVariable("USER");
    // USER may be unset, for instance under a service; the account of the effective user id is
    // then used. If that has no entry either, the result is empty.
    if (u.isEmpty())
        if (const passwd* cuenta = getpwuid(geteuid()))
            u = QString::fromLocal8Bit(cuenta->pw_name);
    return u;
}

// Drops the milliseconds: 10:15:30.987 becomes 10:15:30.
QDateTime Ahora()
{
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// Passes every progress call on and keeps the reasons of the rows left out for the record.
class TInfoConMotivos final : public TInfoProcesoPrestado {
public:
    // The base class takes its reference from *info before info_ takes ownership. The move changes
    // the owner and not the object, so the reference still holds. The list and the counter belong
    // to the caller and must outlive this object.
    TInfoConMotivos(std::unique_ptr<IInfoProceso> info, QStringList& motivos, int& sinGuardar)
        : TInfoProcesoPrestado(*info), info_(std::move(info)), motivos_(motivos),
          sinGuardar_(sinGuardar)
    {
    }
    void UltimoError(const QString& v) override
    {
        // With 1200 rows left out, the first 1000 reasons are kept and sinGuardar_ ends at 200.
        // The base still gets each one.
        if (motivos_.size() < MaxMotivos) motivos_ << v;
        else ++sinGuardar_;
        TInfoProcesoPrestado::UltimoError(v);
    }

private:
    std::unique_ptr<IInfoProceso> info_;
    QStringList& motivos_;
    int& sinGuardar_;
};

QString Fecha(TDateTime d)
{
    return DateToStr(d);
}

QString Hora(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

TAjustesHistorial LeerAjustesHistorial(const QString& archivoIni)
{
    TAjustesHistorial a;
    // No settings file is not an error: the defaults of TAjustesHistorial apply.
    if (archivoIni.isEmpty() || !QFileInfo(archivoIni).isFile())
        return a;
    const TIniFile ini(archivoIni);
    a.EnBase = Clave(ini, "Historial", {QStringLiteral("base")}, {QStringLiteral("usuario")});
    a.Manifiesto = Clave(ini, "Manifiesto", {QStringLiteral("si"), QStringLiteral("sí")},
                         {QStringLiteral("no")});
    return a;
}

// The user's store goes in first and the shared one last; Corridas and PorSha depend on this
// order. A user file that cannot be opened leaves a warning, and the shared store can still be
// used.
THistorial THistorial::Abrir(const TAjustesHistorial& ajustes, TDirectDatabase* base)
{
    THistorial h;
    h.Ajustes = ajustes;
    try {
        h.Agregar(TAlmacenSql::DeUsuario());
    } catch (const Exception& e) {
        h.Avisos << QStringLiteral("Aviso: no se pudo abrir el historial del usuario: %1").arg(e.Message());
    }
    if (ajustes.EnBase && base)
        h.Agregar(std::make_unique<TAlmacenSql>(
            *base, QStringLiteral("la tabla %1 de la base de datos").arg(STablaHistorial)));
    return h;
}

THistorial THistorial::DeLaSesion(TDtmGnLibre* libre)
{
    const TAjustesHistorial ajustes = LeerAjustesHistorial(TConfiguration::Locate());
    // Without a session there is no shared connection, so the user's file alone is opened even if
    // the settings ask for the database.
    return Abrir(ajustes, libre ? libre->DBGnLibre : nullptr);
}

void THistorial::Agregar(std::unique_ptr<IAlmacenHistorial> almacen)
{
    almacenes_.push_back(std::move(almacen));
}

// Tries every store, even after one has failed, and returns the warnings instead of adding them to
// Avisos.
QStringList THistorial::Guardar(const TRegistroCorrida& r)
{
    QStringList avisos;
    for (const auto& a : almacenes_) {
        try {
            a->Guardar(r);
        } catch (const Exception& e) {
            avisos << QStringLiteral("Aviso: la corrida no quedó en %1: %2").arg(a->Nombre(), e.Message());
        }
    }
    return avisos;
}

std::vector<TRegistroCorrida> THistorial::Corridas(std::optional<std::int16_t> empresa)
{
    // The last store is the shared one when there is one.
    for (auto it = almacenes_.rbegin(); it != almacenes_.rend(); ++it) {
        try {
            return (*it)->Corridas(empresa);
        } catch (const Exception& e) {
            Avisos << QStringLiteral("Aviso: no se pudo leer %1: %2").arg((*it)->Nombre(), e.Message());
        }
    }
    return {};
}

std::optional<std::pair<TRegistroCorrida, QString>> THistorial::PorSha(const QByteArray& sha)
{
    // Goes from the user's file onwards, and unlike Corridas moves to the next store when one has
    // no match. The store's name goes back with the record to say where it was found.
    for (const auto& a : almacenes_) {
        try {
            if (auto r = a->PorSha(sha))
                return std::pair{*r, a->Nombre()};
        } catch (const Exception& e) {
            Avisos << QStringLiteral("Aviso: no se pudo leer %1: %2").arg(a->Nombre(), e.Message());
        }
    }
    return std::nullopt;
}

std::vector<TRegistroCorrida> THistorial::Solapadas(std::int16_t empresa, TDateTime desde,
                                                    TDateTime hasta)
{
    std::vector<TRegistroCorrida> v;
    // Only finished runs count. Both ends are inclusive: a run of days 10 to 20 overlaps a period
    // of 20 to 30 but not one of 21 to 30.
    for (TRegistroCorrida& r : Corridas(empresa))
        if (r.Resultado == TResultadoCorrida::Terminada && r.Desde <= hasta && desde <= r.Hasta)
            v.push_back(std::move(r));
    return v;
}

TRegistroCorrida NuevoRegistro(std::int16_t empresa, TDateTime desde, TDateTime hasta,
                               const QString& codePage, const QString& archivo,
                               const QString& usuario)
{
    TRegistroCorrida r;
    // Time first, to the millisecond: runs that end in the same second still list in order.
    r.Id = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz-"))
           + QUuid::createUuid().toString(QUuid::Id128).left(20);
    r.Empresa = empresa;
    r.Desde = desde;
    r.Hasta = hasta;
    r.CodePage = codePage;
    // Made absolute so that the record still names the file when read from another working
    // directory. The name for standard output is no path and stays as given.
    r.Archivo = archivo == SalidaEstandar ? archivo : QFileInfo(archivo).absoluteFilePath();
    r.Usuario = usuario.isEmpty() ? SistemaUsuario() : usuario;
    r.Maquina = QSysInfo::machineHostName();
    r.Version = QStringLiteral(ZELMOR_VERSION);
    r.Inicio = Ahora();
    return r;
}

QString TextoSolapadas(const std::vector<TRegistroCorrida>& solapadas)
{
    if (solapadas.empty())
        return {};
    QStringList lineas;
    // The company is taken from the first run, so the list must be of a single company, as
    // Solapadas returns it.
    lineas << QStringLiteral("El rango se cruza con exportaciones anteriores de la "
                             "empresa %1:").arg(solapadas.front().Empresa);
    const size_t mostradas = std::min(solapadas.size(), size_t(SolapadasMostradas));
    for (size_t i = 0; i < mostradas; ++i) {
        const TRegistroCorrida& r = solapadas[i];
        // All the values go into one arg call, so a percent sign in a user's or file's name is not
        // taken for a place marker.
        lineas << QStringLiteral("  %1 a %2, el %3 por %4, al archivo %5")
                      .arg(Fecha(r.Desde), Fecha(r.Hasta), Hora(r.Fin), r.Usuario, r.Archivo);
    }
    if (const size_t mas = solapadas.size() - mostradas; mas > 0)
        lineas << QStringLiteral("  y %1 %2 más.")
                      .arg(mas)
                      .arg(mas == 1 ? QStringLiteral("exportación anterior")
                                    : QStringLiteral("exportaciones anteriores"));
    return lineas.join(QLatin1Char('\n'));
}

TCorridaHistorial::TCorridaHistorial(TDataSet& agrupado, TRegistroCorrida registro,
                                     bool manifiesto, const TFormatSettings& settings)
    : lector_(agrupado), registro_(std::move(registro)), manifiesto_(manifiesto),
      shaArchivo_(std::make_unique<TSha256>())
{
    // Kept with the record because it is a setting of the run that the record's other fields do
    // not show.
    registro_.SeparadorDecimal = QString(settings.DecimalSeparator);
}

// Defined here, where TSha256 is a complete type, as deleting through its unique_ptr requires.
TCorridaHistorial::~TCorridaHistorial() = default;

TResultadoInterfaz TCorridaHistorial::Generar(
    TGeneradorInterfaz& generador, const QString& codePage,
    const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo)
{
    // Takes the observer off on return and on exception alike, so the generator is not left
    // pointing at this object after it is gone.
    struct TQuitar {
        TGeneradorInterfaz& g;
        ~TQuitar() { g.AsignarObservador(nullptr); }
    } quitar{generador};
    generador.AsignarObservador(this);
    try {
        // The wrapper is made inside the callback, so each progress object the generator asks for
        // also feeds motivos_.
        const TResultadoInterfaz r = generador.Generar(registro_.Archivo, codePage, [&] {
            return std::make_unique<TInfoConMotivos>(crearInfo(), motivos_, motivosSinGuardar_);
        });
        // Escrito normally completes the record during the run; this covers a run that ended
        // without reaching it.
        if (!completo_) Completar(r, false);
        return r;
    } catch (const Exception& e) {
        TResultadoInterfaz parcial;
        parcial.Lineas = huella_.Cantidad();   // kept in "<file>.incompleto"
        // Done even if Escrito had already completed the record, so that a later failure turns a
        // finished run into an error. The exception goes on to the caller after the record is
        // filled.
        Completar(parcial, true);
        registro_.Mensaje = e.Message();
        throw;
    }
}

void TCorridaHistorial::Completar(const TResultadoInterfaz& r, bool fallida)
{
    completo_ = true;
    registro_.Lineas = r.Lineas;
    registro_.Omitidas = r.Omitidas;
    // Cleared because Completar can run twice, first from Escrito and then after a failure.
    registro_.Codigos.clear();
    for (auto it = r.PorCodigo.cbegin(); it != r.PorCodigo.cend(); ++it)
        registro_.Codigos.push_back(
            {it.key(), it->Lineas, double(it->Debitos), double(it->Creditos), {}, {}});
    // Assigned afresh for the same reason; the line that counts the rest would otherwise appear
    // twice.
    registro_.Motivos = motivos_;
    if (motivosSinGuardar_ > 0)
        registro_.Motivos << QStringLiteral("... y %1 registro(s) omitido(s) más.").arg(motivosSinGuardar_);
    registro_.Fin = Ahora();
    if (fallida) {
        registro_.Resultado = TResultadoCorrida::Error;
        registro_.Codigos.clear();   // the file was not touched: nothing of it to describe
        registro_.ShaArchivo.clear();
        return;
    }
    registro_.Resultado = r.Detenido ? TResultadoCorrida::Detenida : TResultadoCorrida::Terminada;
    // Comes last, once the codes it works with are in the record. A failed run returns before this
    // point.
    huella_.Calcular(registro_);
}

bool TCorridaHistorial::Digesto(int registro, const QString& codigo, TDigestoFila& digesto) const
{
    lector_.Digesto(registro, codigo, digesto);
    return true;
}

void TCorridaHistorial::Linea(const QString& codigo, const TDigestoFila* digesto)
{
    Q_ASSERT(digesto);   // Digesto keeps every row's
    // In a build without asserts, a missing digest is skipped instead of being read through a null
    // pointer.
    if (digesto) huella_.Linea(codigo, QByteArrayView(digesto->data(), qsizetype(digesto->size())));
}

void TCorridaHistorial::BytesEscritos(const QByteArray& bytes)
{
    // Hashed piece by piece as the bytes pass, so the finished file need not be read again.
    shaArchivo_->Agregar(bytes);
}

void TCorridaHistorial::Escrito(const QString& parcial, const QString& destino,
                                const TResultadoInterfaz& r)
{
    // Errors of the hash or the manifest end as warnings here and do not reach the generator,
    // where they would make the export itself fail.
    try {
        // A stream (standard output, a pipe) cannot be read back: no hash of it, no manifest.
        if (parcial.isEmpty()) {
            Completar(r, false);
            return;
        }
        // The file's hash was taken as its bytes went to it.
        Completar(r, false);
        registro_.ShaArchivo = shaArchivo_->Resultado().toHex();
        if (manifiesto_) {
            // Needs the hash just set, because BuscarCorrida accepts a manifest only if its hash
            // equals the file's.
            PrepararManifiesto(destino, registro_);
            // Set only after the preparation succeeded; Reemplazado places nothing without it.
            manifiestoPreparado_ = true;
        }
    } catch (const Exception& e) {
        Avisos << QStringLiteral("Aviso: %1").arg(e.Message());
    } catch (const std::exception& e) {
        Avisos << QStringLiteral("Aviso: %1").arg(QString::fromLocal8Bit(e.what()));
    }
}

// The second half of the manifest's work: it is placed only after the export has taken its final
// name, so it does not describe a file that is not there yet.
void TCorridaHistorial::Reemplazado(const QString& destino)
{
    if (!manifiestoPreparado_) return;
    try {
        ColocarManifiesto(destino);
    } catch (const Exception& e) {
        Avisos << QStringLiteral("Aviso: %1").arg(e.Message());
    }
}

QByteArray ShaArchivo(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer %1: %2").arg(archivo, f.errorString()));
    TSha256 h;
    // Reads in blocks of at most 1,048,576 bytes, so memory use does not grow with the file. A
    // read of 0 is the end and a negative one an error; an empty file gives the hash of no bytes.
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(bloque.data(), bloque.size());
        if (n < 0)
            throw EInOutError(QStringLiteral("No se pudo leer %1: %2").arg(archivo, f.errorString()));
        if (n == 0) break;
        h.Agregar(QByteArrayView(bloque.constData(), n));
    }
    return h.Resultado().toHex();
}

// Searches by content, so a renamed or moved copy is still found in the history.
std::optional<std::pair<TRegistroCorrida, QString>> BuscarCorrida(const QString& archivo,
                                                                  THistorial& historial)
{
    const QByteArray sha = ShaArchivo(archivo);
    if (auto r = historial.PorSha(sha))
        return r;
    // The manifest is the second choice, for instance when the run was recorded on another
    // machine. One whose hash differs is ignored, since the file has changed since it was written.
    if (auto m = LeerManifiesto(archivo); m && m->ShaArchivo == sha)
        return std::pair{*m, QStringLiteral("el manifiesto %1").arg(ArchivoManifiesto(archivo))};
    return std::nullopt;
}

TVerificacion Verificar(TDtmNmIbrax& dtm, const TRegistroCorrida& registro, const QString& origen,
                        const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo)
{
    TVerificacion v{registro, origen, {}, {}};
    // The query is prepared from the recorded period and company before its text is taken for the
    // grouped query, so the same selection is repeated on today's data.
    PrepararQryNmIbrax(*dtm.QryNmIbrax, registro.Desde, registro.Hasta, registro.Empresa);
    TGeneradorInterfaz generador(dtm, registro.Empresa);
    const int filas =
        generador.AbrirAgrupado(dtm.QryNmIbrax->CommandText(), registro.Desde, registro.Hasta);
    // Removed with its contents on leaving the function, so the repeated export leaves nothing
    // behind.
    const QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw EInOutError(QStringLiteral("No se pudo crear una carpeta temporal: %1")
                              .arg(carpeta.errorString()));
    TRegistroCorrida ahora = NuevoRegistro(registro.Empresa, registro.Desde, registro.Hasta,
                                           registro.CodePage, carpeta.filePath("verificacion.txt"));
    // Gets its own copy of `ahora`, which is why the result is read back through Registro(). The
    // false means no manifest for the temporary file.
    TCorridaHistorial corrida(*dtm.QryNmIbraxAgru, ahora, false);
    if (filas > 0) {
        corrida.Generar(generador, registro.CodePage, crearInfo);
        v.Ahora = corrida.Registro();
    } else {
        THuellaGrupos().Calcular(ahora);   // no rows: the empty fingerprint
        v.Ahora = ahora;
    }
    v.Diferencias = Diferencias(v.Registro, v.Ahora);
    return v;
}

QStringList TextoVerificacion(const TVerificacion& v)
{
    const TRegistroCorrida& r = v.Registro;
    QStringList t;
    const QString corrida = QStringLiteral("empresa %1, %2 a %3, exportado el %4 por %5 (%6)")
                                .arg(r.Empresa)
                                .arg(Fecha(r.Desde), Fecha(r.Hasta), Hora(r.Fin), r.Usuario, v.Origen);
    // A match is told in a single line; the per-code details below are for differences alone.
    if (v.Igual()) {
        t << QStringLiteral("El archivo coincide con la nómina: %1 líneas; %2.").arg(r.Lineas).arg(corrida);
        return t;
    }
    t << QStringLiteral("El archivo ya no coincide con la nómina; %1.").arg(corrida);
    if (r.Resultado == TResultadoCorrida::Detenida)
        t << QStringLiteral("La corrida que lo escribió se detuvo: el archivo tiene solo parte del rango.");
    for (const TDiferenciaCodigo& d : v.Diferencias) {
        // Zero different groups in a listed code means that only their order changed.
        if (d.Grupos == 0)
            t << QStringLiteral("  %1: los mismos grupos en otro orden (cambiaría la numeración de "
                                "sus líneas)").arg(d.Codigo);
        else
            t << QStringLiteral("  %1: %2 grupo(s) distinto(s) (líneas en el archivo: %3, ahora: %4)")
                     .arg(d.Codigo)
                     .arg(d.Grupos)
                     .arg(d.LineasAntes)
                     .arg(d.LineasAhora);
    }
    return t;
}

// Header and rows share the same widths, where a negative one aligns to the left. 16 is the exact
// length of "yyyy-MM-dd HH:mm". A longer value is not cut but pushes the rest of its row to the
// right; the file name, of any length, comes last for that reason.
QStringList TextoCorridas(const std::vector<TRegistroCorrida>& corridas)
{
    QStringList t;
    t << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
             .arg(QStringLiteral("Fin"), -16)
             .arg(QStringLiteral("Usuario"), -10)
             .arg(QStringLiteral("Empresa"), 7)
             .arg(QStringLiteral("Desde"), -10)
             .arg(QStringLiteral("Hasta"), -10)
             .arg(QStringLiteral("Líneas"), 9)
             .arg(QStringLiteral("Resultado"), -9)
             .arg(QStringLiteral("Archivo"));
    for (const TRegistroCorrida& r : corridas)
        t << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                 .arg(Hora(r.Fin), -16)
                 .arg(r.Usuario, -10)
                 .arg(r.Empresa, 7)
                 .arg(Fecha(r.Desde), -10)
                 .arg(Fecha(r.Hasta), -10)
                 .arg(r.Lineas, 9)
                 .arg(TextoResultado(r.Resultado), -9)
                 .arg(r.Archivo);
    return t;
}
