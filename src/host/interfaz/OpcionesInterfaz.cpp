// SPDX-License-Identifier: Apache-2.0
#include "OpcionesInterfaz.h"

#include "platform/SysUtils.h"
#include "platform/TraduccionesQt.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include <limits>

namespace {

// Turns the command line of the payroll interface writer into a TOpcionesInterfaz or an error
// text. LeerOpciones defines and parses the options, then Validar checks their combinations and
// stops at the first problem; --verificar and --historial branch off to ValidarHistorial. Dates
// take two steps: Validar keeps them as text, and LeerRango turns them into Desde and Hasta once
// its caller has the regional settings. The checking helpers return an error text that is empty on
// success, so a caller must test it before using what they filled in.
const char* const kDescripcion =
    "Escribe el archivo de la interfaz contable de nómina para un rango de fechas de proceso, "
    "como lo hace el botón Aceptar del módulo, sin pantalla. Solo se escriben los movimientos "
    "de la empresa indicada.\n"
    "Códigos de salida: 0 terminado, 1 error (el archivo anterior queda intacto y las líneas "
    "generadas hasta el error quedan en <archivo>.incompleto) o registros omitidos (el archivo "
    "se reemplaza sin ellos), 2 uso incorrecto, 3 no hay movimientos en el rango (no se "
    "escribe ningún archivo), 130 detenido con Ctrl-C (las líneas generadas hasta ese momento "
    "reemplazan el archivo; un segundo Ctrl-C detiene también la consulta en curso), 4 "
    "(--verificar) el archivo ya no coincide con la nómina.\n"
    "Los importes y las fechas regionales siguen la configuración regional de [Zelmor] Regional "
    "en zelmor.ini; sin ella, la del entorno (LC_ALL, LC_NUMERIC, LANG), y es_CO cuando el "
    "entorno no nombra ninguna (C o POSIX, como en cron y systemd).\n"
    "Un archivo de configuración se usa solo si es del usuario o de root y nadie más puede "
    "modificarlo.\n"
    "La contraseña de la base de datos, cuando el alias la necesita, se lee de la variable de "
    "entorno ZELMOR_PASSWORD; para PostgreSQL desde cron sirve también ~/.pgpass (permisos 0600).";

// An empty `valor` makes the option a plain switch that takes no value. The texts are decoded as
// UTF-8 because they carry accents.
QCommandLineOption Opcion(const QStringList& nombres, const char* ayuda, const char* valor = "")
{
    return QCommandLineOption(nombres, QString::fromUtf8(ayuda), QString::fromUtf8(valor));
}

// The command's options, in the order --help lists them.
struct TDefiniciones {
    // Where an option has a short and a long name, the long one goes last: the error messages cite
    // names().last(), so they say --from and not --f.
    QCommandLineOption desde = Opcion({QStringLiteral("f"), QStringLiteral("from")},
                                      "Primera fecha de proceso (AAAA-MM-DD, o la fecha corta "
                                      "de la configuración regional).", "fecha");
    QCommandLineOption hasta = Opcion({QStringLiteral("t"), QStringLiteral("to")},
                                      "Última fecha de proceso.", "fecha");
    QCommandLineOption mes = Opcion({QStringLiteral("mes")},
                                    "El mes entero en lugar de --from y --to: AAAA-MM, o "
                                    "«anterior» para el mes anterior al de hoy.", "mes");
    QCommandLineOption salida = Opcion({QStringLiteral("o"), QStringLiteral("output")},
                                       "El archivo de interfaz que se escribe («-»: la "
                                       "salida estándar).", "archivo");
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
    QCommandLineOption verificar = Opcion({QStringLiteral("verificar")},
                                          "Dice si el archivo de interfaz aún coincide con la "
                                          "nómina (0 igual, 4 cambió, 1 error o archivo que "
                                          "ninguna corrida conoce).", "archivo");
    QCommandLineOption historial = Opcion({QStringLiteral("historial")},
                                          "Lista las corridas registradas (de la empresa de "
                                          "--company, si se da).");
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
    QCommandLineOption detalle = Opcion({QStringLiteral("verbose")},
                                        "Dice qué archivo de configuración y qué configuración "
                                        "regional se usan.");
    QCommandLineOption ayuda = OpcionAyuda();
    QCommandLineOption version = OpcionVersion();

    // The one list behind both Agregar and Repetida: an option left out of it would be neither
    // accepted nor checked for repetition. Its order is the order of registration. The pointers
    // lead into this object and hold only while it lives.
    QList<const QCommandLineOption*> Todas() const
    {
        return {&desde, &hasta, &mes, &salida, &empresa, &alias, &config, &base, &servidor,
                &usuario, &pagina, &reporte, &verificar, &historial, &silencio, &detalle, &ayuda,
                &version};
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
        // Adds up the occurrences under each of the option's names: "-f 2024-01-01 --from
        // 2024-02-01" counts one for f and one for from, so veces is 2 and --from is reported.
        for (const QString& nombre : o->names())
            veces += dadas.count(nombre);
        if (veces > 1)
            return QStringLiteral("La opción --%1 se dio más de una vez.").arg(o->names().last());
    }
    return {};
}

// The company code of --company; the usage error, if any.
QString LeerEmpresa(const QString& texto, int& codigo)
{
    // Parsed as a full int first, so that the range check below sees the number as typed. On a
    // range error `codigo` already holds the rejected value, and callers copy it only after an
    // empty answer.
    if (!TryStrToInt(texto, codigo))
        return QStringLiteral("No es un código de empresa: %1").arg(texto);
    // The database keeps company codes in 16 bits; a wider one would wrap into another company.
    if (codigo < std::numeric_limits<std::int16_t>::min()
        || codigo > std::numeric_limits<std::int16_t>::max())
        return QStringLiteral("Código de empresa fuera de rango (-32768 a 32767): %1").arg(codigo);
    return {};
}

// Where the data comes from: an alias of the configuration, a database file or a server; the
// usage error, if any.
QString LeerConexion(const QCommandLineParser& p, const TDefiniciones& d, TOpcionesInterfaz& o)
{
    // value() gives an empty text for an option that was not given, so an empty Alias, Config or
    // BaseDatos means that none was chosen.
    o.Alias = p.value(d.alias);
    o.Config = p.value(d.config);
    o.BaseDatos = p.value(d.base);
    o.Servidor = p.value(d.servidor).trimmed();
    // Tests isSet and not emptiness: a --user given with an empty value stays empty instead of
    // falling back to the environment.
    o.Usuario = p.isSet(d.usuario) ? p.value(d.usuario) : qEnvironmentVariable("USER");
    // isSet is needed because Servidor is empty both when --server is absent, which is fine, and
    // when its value is blank, which is an error. Blanks were trimmed above, so "  " counts as
    // empty.
    if (p.isSet(d.servidor) && (o.Servidor.isEmpty() || !o.BaseDatos.isEmpty()))
        return o.Servidor.isEmpty() ? QStringLiteral("--server necesita host[:puerto].")
                                    : QStringLiteral("--server y --database se excluyen.");
    return {};
}

// --verificar and --historial read the history instead of writing a file: only the connection,
// and for --historial the company, go with them.
QString ValidarHistorial(const QCommandLineParser& p, const TDefiniciones& d, TOpcionesInterfaz& o)
{
    // Comes first so that from here on exactly one of the two is set; the message in the loop
    // below relies on that to name the right one.
    if (p.isSet(d.verificar) && p.isSet(d.historial))
        return QStringLiteral("--verificar y --historial no van juntas.");
    // These options describe a file to be written, so the first one found in this order is refused
    // instead of being silently ignored.
    for (const QCommandLineOption* ajena : {&d.desde, &d.hasta, &d.mes, &d.salida, &d.pagina, &d.reporte})
        if (p.isSet(*ajena))
            return QStringLiteral("La opción --%1 no va con --%2.")
                .arg(ajena->names().last(), p.isSet(d.verificar) ? QStringLiteral("verificar")
                                                                 : QStringLiteral("historial"));
    if (p.isSet(d.empresa) && p.isSet(d.verificar))
        return QStringLiteral("--verificar toma la empresa de la corrida que escribió el archivo.");
    o.Verificar = p.value(d.verificar);
    // A blank name would leave Verificar looking as if the option had not been given.
    if (p.isSet(d.verificar) && o.Verificar.trimmed().isEmpty())
        return QStringLiteral("--verificar necesita el nombre del archivo de interfaz.");
    o.Historial = p.isSet(d.historial);
    // Kept apart from the code because 0 is within the accepted range, so Empresa alone could not
    // say that no company was named.
    o.ConEmpresa = p.isSet(d.empresa);
    if (o.ConEmpresa) {
        int codigo = 0;
        if (const QString error = LeerEmpresa(p.value(d.empresa), codigo); !error.isEmpty())
            return error;
        o.Empresa = codigo;
    }
    o.Silencioso = p.isSet(d.silencio);
    return LeerConexion(p, d, o);
}

// The first day of --mes: "AAAA-MM", or "anterior" for the month before `hoy`'s; invalid for
// anything else.
QDate PrimerDiaDelMes(const QString& mes, const QDate& hoy)
{
    static const QRegularExpression aaaamm(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QString t = mes.trimmed();
    // Going to day 1 before stepping back avoids month lengths, and addMonths crosses the year:
    // 2024-01-15 becomes 2024-01-01 and then 2023-12-01. Letter case is ignored.
    if (t.compare(QLatin1String("anterior"), Qt::CaseInsensitive) == 0)
        return QDate(hoy.year(), hoy.month(), 1).addMonths(-1);
    const QRegularExpressionMatch m = aaaamm.match(t);
    const QDate primero = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1) : QDate();
    // The pattern checks only the digits, so "2024-13" matches it; QDate finds the month invalid
    // and the null date tells the caller so.
    return primero.isValid() && primero.year() >= 1 ? primero : QDate();
}

QString ErrorDeMes(const QString& mes)
{
    return QStringLiteral("--mes espera AAAA-MM o «anterior»: %1").arg(mes);
}

// Fills `o` from a parsed command line; the usage error, if any.
QString Validar(const QCommandLineParser& p, const TDefiniciones& d, TOpcionesInterfaz& o)
{
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("Argumento inesperado: %1").arg(p.positionalArguments().first());
    // Checked before the modes separate, so it covers writing as well as the history options.
    const QString repetida = Repetida(p, d);
    if (!repetida.isEmpty())
        return repetida;
    // Leaves before the required options are checked, since neither history mode needs dates or an
    // output file.
    if (p.isSet(d.verificar) || p.isSet(d.historial))
        return ValidarHistorial(p, d, o);
    if (p.isSet(d.mes) && (p.isSet(d.desde) || p.isSet(d.hasta)))
        return QStringLiteral("--mes va sin --from ni --to.");
    // --mes replaces both dates, so only the file and the company remain required. The list's
    // order decides which missing option is named: with none given, --from comes first.
    QList<const QCommandLineOption*> requeridas = {&d.salida, &d.empresa};
    if (!p.isSet(d.mes))
        requeridas = {&d.desde, &d.hasta, &d.salida, &d.empresa};
    for (const QCommandLineOption* requerida : requeridas)
        if (!p.isSet(*requerida))
            return QStringLiteral("Falta la opción --%1.").arg(requerida->names().last());
    int codigo = 0;
    if (const QString error = LeerEmpresa(p.value(d.empresa), codigo); !error.isEmpty())
        return error;
    o.TextoDesde = p.value(d.desde);
    o.TextoHasta = p.value(d.hasta);
    o.Mes = p.value(d.mes);
    // Only the validity counts here and the date itself is dropped; LeerRango computes it again
    // with the day its caller passes. Because a blank --mes fails at this point, LeerRango can
    // take an empty Mes to mean that the option was not given.
    if (p.isSet(d.mes) && !PrimerDiaDelMes(o.Mes, QDate::currentDate()).isValid())
        return ErrorDeMes(o.Mes);
    o.Empresa = codigo;
    o.Archivo = p.value(d.salida);
    // The connection is read by the same function as in the history modes, so the rules for
    // --server and --user are identical in both.
    if (const QString error = LeerConexion(p, d, o); !error.isEmpty())
        return error;
    o.CodePage = p.value(d.pagina);
    o.Silencioso = p.isSet(d.silencio);
    o.Detallado = p.isSet(d.detalle);
    o.ReporteErrores = p.value(d.reporte);
    // An empty ReporteErrores is also what an absent option leaves, so a blank name is refused
    // here instead of passing for no report.
    if (p.isSet(d.reporte) && o.ReporteErrores.trimmed().isEmpty())
        return QStringLiteral("--error-report necesita el nombre de un archivo PDF.");
    return {};
}

}  // namespace

// Tries the ISO form first and the regional short date second. Empty means unreadable; the caller
// words the error.
std::optional<TDateTime> LeerFecha(const QString& texto, const TFormatSettings& settings)
{
    // The whole text must be the date: trailing text (a time, a stray letter) is not dropped.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = texto.trimmed();
    // A text shaped like an ISO date is settled here: 2024-02-30 is rejected at once and never
    // reaches the regional reading, which might take its parts in another order.
    if (iso.match(t).hasMatch()) {
        const QDate fecha = QDate::fromString(t, Qt::ISODate);
        if (fecha.isValid() && fecha.year() >= 1 && fecha.year() <= 9999)
            return QDateToDateTime(fecha);
        return std::nullopt;
    }
    // The platform's reading takes the whole text: what the settings write reads back.
    TDateTime fecha = 0;
    if (TryStrToDate(t, fecha, settings))
        return fecha;
    return std::nullopt;
}

// Sets both ends of the range, or returns an error and leaves Desde and Hasta as they were. `hoy`
// is a parameter, so "anterior" depends on the caller's day and not on the clock.
QString LeerRango(TOpcionesInterfaz& o, const TFormatSettings& settings, const QDate& hoy)
{
    if (!o.Mes.isEmpty()) {
        const QDate primero = PrimerDiaDelMes(o.Mes, hoy);
        if (!primero.isValid())
            return ErrorDeMes(o.Mes);
        o.Desde = QDateToDateTime(primero);
        // The last day is the one before the next month's first: 2024-02-01 gives 2024-03-01 and
        // then 2024-02-29, so leap years need no special case.
        o.Hasta = QDateToDateTime(primero.addMonths(1).addDays(-1));
        return {};
    }
    const auto desde = LeerFecha(o.TextoDesde, settings);
    const auto hasta = LeerFecha(o.TextoHasta, settings);
    // When both texts are unreadable, the message cites the first. The regional pattern is shown
    // in capitals to match AAAA-MM-DD, so dd/MM/yyyy appears as DD/MM/YYYY.
    if (!desde || !hasta)
        return QStringLiteral("No es una fecha: %1 (se espera AAAA-MM-DD o %2)")
            .arg(!desde ? o.TextoDesde : o.TextoHasta, settings.ShortDateFormat.toUpper());
    o.Desde = *desde;
    o.Hasta = *hasta;
    return {};
}

// Returns either a non-empty Error or filled Opciones, not both; Ayuda comes with either.
TResultadoOpciones LeerOpciones(const QStringList& argumentos)
{
    QCommandLineParser p;
    p.setApplicationDescription(EnvolverTexto(QString::fromUtf8(kDescripcion)));
    const TDefiniciones d;
    d.Agregar(p);

    TResultadoOpciones r;
    // Built after the options are registered, since it lists them, and before parsing, so that a
    // failed parse also returns it.
    r.Ayuda = p.helpText();
    if (!p.parse(argumentos)) {
        r.Error = p.errorText();
        return r;
    }
    TOpcionesInterfaz o;
    o.Ayuda = p.isSet(d.ayuda);
    o.Version = p.isSet(d.version);
    // Help and version skip the checks, so --help alone does not complain about missing options;
    // the other fields then keep their defaults. An unknown option has already failed in parse,
    // even next to --help.
    if (!o.Ayuda && !o.Version) {
        r.Error = Validar(p, d, o);
        if (!r.Error.isEmpty())
            return r;
    }
    // Reached only without an error, so a caller that finds Opciones set may rely on the checks
    // above having passed, unless it asked for help or the version.
    r.Opciones = o;
    return r;
}
