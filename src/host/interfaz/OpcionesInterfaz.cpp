#include "OpcionesInterfaz.h"

#include "platform/SysUtils.h"

#include <QCommandLineParser>
#include <QDate>

namespace {

const char* const kDescripcion =
    "Writes the payroll accounting interface file for a range of processing dates, as the "
    "module's accept button does, without a screen.\n"
    "Exit codes: 0 done, 1 error, 2 bad usage, 130 stopped with Ctrl-C (the lines so far are "
    "written).\nThe database password, when the alias needs one, is read from the environment "
    "variable ZELMOR_PASSWORD.";

QCommandLineOption Opcion(const QStringList& nombres, const char* ayuda, const char* valor = "")
{
    return QCommandLineOption(nombres, QString::fromUtf8(ayuda), QString::fromLatin1(valor));
}

// The command's options, in the order --help lists them.
struct TDefiniciones {
    QCommandLineOption desde = Opcion({QStringLiteral("f"), QStringLiteral("from")},
                                      "First processing date (regional short date or "
                                      "YYYY-MM-DD).", "date");
    QCommandLineOption hasta = Opcion({QStringLiteral("t"), QStringLiteral("to")},
                                      "Last processing date.", "date");
    QCommandLineOption salida = Opcion({QStringLiteral("o"), QStringLiteral("output")},
                                       "The interface file to write.", "file");
    QCommandLineOption empresa = Opcion({QStringLiteral("c"), QStringLiteral("company")},
                                        "Company code.", "code");
    QCommandLineOption alias = Opcion({QStringLiteral("a"), QStringLiteral("alias")},
                                      "Connection alias of the configuration file (default: its "
                                      "first alias).", "name");
    QCommandLineOption config = Opcion({QStringLiteral("config")},
                                       "Configuration file (default: the search order of "
                                       "zelmor.ini).", "file");
    QCommandLineOption base = Opcion({QStringLiteral("database")},
                                     "A SQLite database file to use instead of an alias.", "file");
    QCommandLineOption pagina = Opcion({QStringLiteral("code-page")},
                                       "Code page of the file: windows-1252 (default), "
                                       "ISO-8859-1 or UTF-8.", "name");
    QCommandLineOption reporte = Opcion({QStringLiteral("error-report")},
                                        "Escribe en este PDF el reporte de errores de la "
                                        "corrida (registros omitidos y errores).", "file.pdf");
    QCommandLineOption silencio = Opcion({QStringLiteral("q"), QStringLiteral("quiet")},
                                         "No progress bar and no summary.");
    QCommandLineOption ayuda = Opcion({QStringLiteral("h"), QStringLiteral("help")},
                                      "Shows this help.");

    void Agregar(QCommandLineParser& p) const
    {
        p.addOptions({desde, hasta, salida, empresa, alias, config, base, pagina, reporte,
                      silencio, ayuda});
    }
};

// Fills `o` from a parsed command line; the usage error, if any.
QString Validar(const QCommandLineParser& p, const TDefiniciones& d,
                const TFormatSettings& settings, TOpcionesInterfaz& o)
{
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("Unexpected argument: %1").arg(p.positionalArguments().first());
    for (const QCommandLineOption* requerida : {&d.desde, &d.hasta, &d.salida, &d.empresa})
        if (!p.isSet(*requerida))
            return QStringLiteral("Missing option --%1.").arg(requerida->names().last());
    const auto desde = LeerFecha(p.value(d.desde), settings);
    const auto hasta = LeerFecha(p.value(d.hasta), settings);
    if (!desde || !hasta)
        return QStringLiteral("Not a date: %1").arg(!desde ? p.value(d.desde) : p.value(d.hasta));
    int codigo = 0;
    if (!TryStrToInt(p.value(d.empresa), codigo))
        return QStringLiteral("Not a company code: %1").arg(p.value(d.empresa));
    o.Desde = *desde;
    o.Hasta = *hasta;
    o.Empresa = codigo;
    o.Archivo = p.value(d.salida);
    o.Alias = p.value(d.alias);
    o.Config = p.value(d.config);
    o.BaseDatos = p.value(d.base);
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
    const QDate iso = QDate::fromString(texto.trimmed(), Qt::ISODate);
    if (iso.isValid() && iso.year() >= 1 && iso.year() <= 9999)
        return QDateToDateTime(iso);
    TDateTime fecha = 0;
    if (TryStrToDate(texto, fecha, settings))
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
