#include "OpcionesInterfaz.h"

#include "platform/SysUtils.h"
#include "platform/TraduccionesQt.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include <limits>

namespace {

const char* const kDescripcion =
    "Escribe el archivo de la interfaz contable de nómina para un rango de fechas de proceso, "
    "como lo hace el botón Aceptar del módulo, sin pantalla. Solo se escriben los movimientos "
    "de la empresa indicada.\n"
    "Códigos de salida: 0 terminado, 1 error (el archivo anterior queda intacto y las líneas "
    "generadas hasta el error quedan en <archivo>.incompleto) o registros omitidos (el archivo "
    "se reemplaza sin ellos), 2 uso incorrecto, 3 no hay movimientos en el rango (no se "
    "escribe ningún archivo), 130 detenido con Ctrl-C (las líneas generadas hasta ese momento "
    "reemplazan el archivo; un segundo Ctrl-C detiene también la consulta en curso).\n"
    "La contraseña de la base de datos, cuando el alias la necesita, se lee de la variable de "
    "entorno ZELMOR_PASSWORD.";

QCommandLineOption Opcion(const QStringList& nombres, const char* ayuda, const char* valor = "")
{
    return QCommandLineOption(nombres, QString::fromUtf8(ayuda), QString::fromUtf8(valor));
}

// The command's options, in the order --help lists them.
struct TDefiniciones {
    QCommandLineOption desde = Opcion({QStringLiteral("f"), QStringLiteral("from")},
                                      "Primera fecha de proceso (fecha corta regional o "
                                      "AAAA-MM-DD).", "fecha");
    QCommandLineOption hasta = Opcion({QStringLiteral("t"), QStringLiteral("to")},
                                      "Última fecha de proceso.", "fecha");
    QCommandLineOption salida = Opcion({QStringLiteral("o"), QStringLiteral("output")},
                                       "El archivo de interfaz que se escribe.", "archivo");
    QCommandLineOption empresa = Opcion({QStringLiteral("c"), QStringLiteral("company")},
                                        "Código de la empresa (-32768 a 32767).", "código");
    QCommandLineOption alias = Opcion({QStringLiteral("a"), QStringLiteral("alias")},
                                      "Alias de conexión del archivo de configuración (por "
                                      "omisión: su primer alias).", "nombre");
    QCommandLineOption config = Opcion({QStringLiteral("config")},
                                       "Archivo de configuración (por omisión: el orden de "
                                       "búsqueda de zelmor.ini).", "archivo");
    QCommandLineOption base = Opcion({QStringLiteral("database")},
                                     "Un archivo de base de datos SQLite en lugar de un alias.",
                                     "archivo");
    QCommandLineOption pagina = Opcion({QStringLiteral("code-page")},
                                       "Página de códigos del archivo: windows-1252 (por "
                                       "omisión), ISO-8859-1 o UTF-8.", "nombre");
    QCommandLineOption reporte = Opcion({QStringLiteral("error-report")},
                                        "Escribe en este PDF el reporte de errores de la "
                                        "corrida (registros omitidos y errores).", "archivo.pdf");
    QCommandLineOption servidor = Opcion({QStringLiteral("server")},
                                         "Un zelmor-appserver en la red en lugar de la base de "
                                         "datos (protocolo TCP): el alias es el del servidor.",
                                         "host[:puerto]");
    QCommandLineOption usuario = Opcion({QStringLiteral("user")},
                                        "Usuario ante el servidor de --server (por omisión: "
                                        "$USER); la contraseña, de ZELMOR_PASSWORD.",
                                        "nombre");
    QCommandLineOption silencio = Opcion({QStringLiteral("q"), QStringLiteral("quiet")},
                                         "Sin barra de progreso ni resumen.");
    QCommandLineOption ayuda = OpcionAyuda();

    QList<const QCommandLineOption*> Todas() const
    {
        return {&desde, &hasta, &salida, &empresa, &alias, &config, &base, &servidor, &usuario,
                &pagina, &reporte, &silencio, &ayuda};
    }

    void Agregar(QCommandLineParser& p) const
    {
        for (const QCommandLineOption* o : Todas())
            p.addOption(*o);
    }
};

// An option given twice would silently take its last value.
QString Repetida(const QCommandLineParser& p, const TDefiniciones& d)
{
    const QStringList dadas = p.optionNames();   // one entry per occurrence, as written
    for (const QCommandLineOption* o : d.Todas()) {
        qsizetype veces = 0;
        for (const QString& nombre : o->names())
            veces += dadas.count(nombre);
        if (veces > 1)
            return QStringLiteral("La opción --%1 se dio más de una vez.").arg(o->names().last());
    }
    return {};
}

// Fills `o` from a parsed command line; the usage error, if any.
QString Validar(const QCommandLineParser& p, const TDefiniciones& d,
                const TFormatSettings& settings, TOpcionesInterfaz& o)
{
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("Argumento inesperado: %1").arg(p.positionalArguments().first());
    const QString repetida = Repetida(p, d);
    if (!repetida.isEmpty())
        return repetida;
    for (const QCommandLineOption* requerida : {&d.desde, &d.hasta, &d.salida, &d.empresa})
        if (!p.isSet(*requerida))
            return QStringLiteral("Falta la opción --%1.").arg(requerida->names().last());
    const auto desde = LeerFecha(p.value(d.desde), settings);
    const auto hasta = LeerFecha(p.value(d.hasta), settings);
    if (!desde || !hasta)
        return QStringLiteral("No es una fecha: %1").arg(!desde ? p.value(d.desde) : p.value(d.hasta));
    int codigo = 0;
    if (!TryStrToInt(p.value(d.empresa), codigo))
        return QStringLiteral("No es un código de empresa: %1").arg(p.value(d.empresa));
    // The database keeps company codes in 16 bits; a wider one would wrap into another company.
    if (codigo < std::numeric_limits<std::int16_t>::min()
        || codigo > std::numeric_limits<std::int16_t>::max())
        return QStringLiteral("Código de empresa fuera de rango (-32768 a 32767): %1").arg(codigo);
    o.Desde = *desde;
    o.Hasta = *hasta;
    o.Empresa = codigo;
    o.Archivo = p.value(d.salida);
    o.Alias = p.value(d.alias);
    o.Config = p.value(d.config);
    o.BaseDatos = p.value(d.base);
    o.Servidor = p.value(d.servidor).trimmed();
    o.Usuario = p.isSet(d.usuario) ? p.value(d.usuario) : qEnvironmentVariable("USER");
    if (p.isSet(d.servidor) && (o.Servidor.isEmpty() || !o.BaseDatos.isEmpty()))
        return o.Servidor.isEmpty() ? QStringLiteral("--server necesita host[:puerto].")
                                    : QStringLiteral("--server y --database se excluyen.");
    o.CodePage = p.value(d.pagina);
    o.Silencioso = p.isSet(d.silencio);
    o.ReporteErrores = p.value(d.reporte);
    if (p.isSet(d.reporte) && o.ReporteErrores.trimmed().isEmpty())
        return QStringLiteral("--error-report necesita el nombre de un archivo PDF.");
    return {};
}

}  // namespace

std::optional<TDateTime> LeerFecha(const QString& texto, const TFormatSettings& settings)
{
    // The whole text must be the date: trailing text (a time, a stray letter) is not dropped.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = texto.trimmed();
    if (iso.match(t).hasMatch()) {
        const QDate fecha = QDate::fromString(t, Qt::ISODate);
        if (fecha.isValid() && fecha.year() >= 1 && fecha.year() <= 9999)
            return QDateToDateTime(fecha);
        return std::nullopt;
    }
    const QString sep = QRegularExpression::escape(QString(settings.DateSeparator));
    const QRegularExpression regional(QStringLiteral("^\\d{1,4}(%1\\d{1,4}){1,2}$").arg(sep));
    TDateTime fecha = 0;
    if (regional.match(t).hasMatch() && TryStrToDate(t, fecha, settings))
        return fecha;
    return std::nullopt;
}

TResultadoOpciones LeerOpciones(const QStringList& argumentos, const TFormatSettings& settings)
{
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kDescripcion));
    const TDefiniciones d;
    d.Agregar(p);

    TResultadoOpciones r;
    r.Ayuda = p.helpText();
    if (!p.parse(argumentos)) {
        r.Error = p.errorText();
        return r;
    }
    TOpcionesInterfaz o;
    o.Ayuda = p.isSet(d.ayuda);
    if (!o.Ayuda) {
        r.Error = Validar(p, d, settings, o);
        if (!r.Error.isEmpty())
            return r;
    }
    r.Opciones = o;
    return r;
}
