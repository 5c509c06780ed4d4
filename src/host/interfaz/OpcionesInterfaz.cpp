#include "OpcionesInterfaz.h"

#include "platform/SysUtils.h"

#include <QCommandLineParser>
#include <QDate>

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
    p.setApplicationDescription(QStringLiteral(
        "Writes the payroll accounting interface file for a range of processing dates, as the "
        "module's accept button does, without a screen.\n"
        "Exit codes: 0 done, 1 error, 2 bad usage, 130 stopped with Ctrl-C (the lines so far "
        "are written).\nThe database password, when the alias needs one, is read from the "
        "environment variable ZELMOR_PASSWORD."));
    const QCommandLineOption desde({QStringLiteral("f"), QStringLiteral("from")},
                                   QStringLiteral("First processing date (regional short date "
                                                  "or YYYY-MM-DD)."),
                                   QStringLiteral("date"));
    const QCommandLineOption hasta({QStringLiteral("t"), QStringLiteral("to")},
                                   QStringLiteral("Last processing date."), QStringLiteral("date"));
    const QCommandLineOption salida({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The interface file to write."),
                                    QStringLiteral("file"));
    const QCommandLineOption empresa({QStringLiteral("c"), QStringLiteral("company")},
                                     QStringLiteral("Company code."), QStringLiteral("code"));
    const QCommandLineOption alias({QStringLiteral("a"), QStringLiteral("alias")},
                                   QStringLiteral("Connection alias of the configuration file "
                                                  "(default: its first alias)."),
                                   QStringLiteral("name"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Configuration file (default: the search "
                                                   "order of zelmor.ini)."),
                                    QStringLiteral("file"));
    const QCommandLineOption base(QStringLiteral("database"),
                                  QStringLiteral("A SQLite database file to use instead of an "
                                                 "alias."),
                                  QStringLiteral("file"));
    const QCommandLineOption pagina(QStringLiteral("code-page"),
                                    QStringLiteral("Code page of the file: windows-1252 "
                                                   "(default), ISO-8859-1 or UTF-8."),
                                    QStringLiteral("name"));
    const QCommandLineOption silencio({QStringLiteral("q"), QStringLiteral("quiet")},
                                      QStringLiteral("No progress bar and no summary."));
    const QCommandLineOption ayuda({QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Shows this help."));
    p.addOptions({desde, hasta, salida, empresa, alias, config, base, pagina, silencio, ayuda});

    TResultadoOpciones r;
    r.Ayuda = p.helpText();
    if (!p.parse(argumentos)) {
        r.Error = p.errorText();
        return r;
    }
    TOpcionesInterfaz o;
    o.Ayuda = p.isSet(ayuda);
    if (o.Ayuda) {
        r.Opciones = o;
        return r;
    }
    if (!p.positionalArguments().isEmpty()) {
        r.Error = QStringLiteral("Unexpected argument: %1").arg(p.positionalArguments().first());
        return r;
    }
    for (const auto* requerida : {&desde, &hasta, &salida, &empresa})
        if (!p.isSet(*requerida)) {
            r.Error = QStringLiteral("Missing option --%1.").arg(requerida->names().last());
            return r;
        }
    const auto d = LeerFecha(p.value(desde), settings);
    const auto h = LeerFecha(p.value(hasta), settings);
    if (!d || !h) {
        r.Error = QStringLiteral("Not a date: %1").arg(!d ? p.value(desde) : p.value(hasta));
        return r;
    }
    int codigo = 0;
    if (!TryStrToInt(p.value(empresa), codigo)) {
        r.Error = QStringLiteral("Not a company code: %1").arg(p.value(empresa));
        return r;
    }
    o.Desde = *d;
    o.Hasta = *h;
    o.Empresa = codigo;
    o.Archivo = p.value(salida);
    o.Alias = p.value(alias);
    o.Config = p.value(config);
    o.BaseDatos = p.value(base);
    o.CodePage = p.value(pagina);
    o.Silencioso = p.isSet(silencio);
    r.Opciones = o;
    return r;
}
