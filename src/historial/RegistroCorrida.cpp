// SPDX-License-Identifier: Apache-2.0
#include "RegistroCorrida.h"

#include "platform/ArchivoTemporal.h"
#include "platform/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Converts a run's record to JSON and back, and keeps the group digests of each document code.
// ComoJson and DeJson handle the whole record, digests included, while the column texts split it:
// CodigosComoJson leaves the digests out and GruposComoJson writes them as an object keyed by
// code. Reading the columns back therefore takes CodigosDeJson first and GruposDeJson after, since
// the second only fills codes already in the list. TGruposCodigo holds its bytes partly in a file
// and partly in memory, and Recorrer and Bytes give them back in order.
const QString Formato = QStringLiteral("yyyy-MM-dd");
const QString FormatoHora = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString Fecha(TDateTime d)
{
    return DateTimeToQDate(d).toString(Formato);
}

TDateTime FechaDe(const QJsonValue& v, const char* campo)
{
    const QDate d = QDate::fromString(v.toString(), Formato);
    if (!d.isValid())
        throw EConvertError(QStringLiteral("Registro de corrida: %1 no es una fecha: '%2'")
                                .arg(QLatin1String(campo), v.toString()));
    return QDateToDateTime(d);
}

QString Hora(const QDateTime& t)
{
    return t.isValid() ? t.toString(FormatoHora) : QString();
}

// The empty text that Hora writes for an invalid time parses back to an invalid QDateTime, so a
// time that was not set survives the round trip, whereas FechaDe raises for a bad date.
QDateTime HoraDe(const QJsonValue& v)
{
    return QDateTime::fromString(v.toString(), FormatoHora);
}

QJsonArray CodigosArreglo(const std::vector<TCodigoCorrida>& codigos, bool conGrupos = true)
{
    QJsonArray a;
    for (const TCodigoCorrida& c : codigos) {
        QJsonObject o{{"codigo", c.Codigo},
                      {"lineas", c.Lineas},
                      {"debitos", c.Debitos},
                      {"creditos", c.Creditos},
                      {"huella", QString::fromLatin1(c.Huella)}};
        if (conGrupos)
            o.insert("grupos", QString::fromLatin1(c.Grupos.Bytes().toBase64()));
        a.append(o);
    }
    return a;
}

QByteArray Grupos(const QJsonValue& v, const QString& codigo)
{
    // The abort option makes a stray character an error instead of skipping it. The remainder test
    // admits whole digests only: 16 bytes are two, 12 are refused. An absent value reads as empty
    // text and passes as no digests, which CodigosDeJson needs because its text has no `grupos`.
    const auto grupos = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!grupos || grupos.decoded.size() % 8 != 0)
        throw EConvertError(QStringLiteral("Registro de corrida: grupos ilegibles del código %1.")
                                .arg(codigo));
    return grupos.decoded;
}

QJsonDocument Documento(const QByteArray& texto)
{
    QJsonParseError error{};
    QJsonDocument d = QJsonDocument::fromJson(texto, &error);
    if (error.error != QJsonParseError::NoError)
        throw EConvertError(QStringLiteral("Registro de corrida: códigos ilegibles (%1).")
                                .arg(error.errorString()));
    return d;
}

std::vector<TCodigoCorrida> CodigosDeArreglo(const QJsonValue& v)
{
    if (!v.isArray())
        throw EConvertError(QStringLiteral("Registro de corrida: faltan los códigos de documento."));
    std::vector<TCodigoCorrida> codigos;
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject o = e.toObject();
        TCodigoCorrida c;
        c.Codigo = o.value("codigo").toString();
        c.Lineas = o.value("lineas").toInt();
        c.Debitos = o.value("debitos").toDouble();
        c.Creditos = o.value("creditos").toDouble();
        c.Huella = o.value("huella").toString().toLatin1();
        c.Grupos = Grupos(o.value("grupos"), c.Codigo);
        codigos.push_back(std::move(c));
    }
    return codigos;
}

}  // namespace

void TGruposCodigo::Apartar(const std::shared_ptr<TArchivoTemporal>& archivo)
{
    if (memoria_.isEmpty()) return;
    Q_ASSERT(!archivo_ || archivo_ == archivo);
    archivo_ = archivo;
    // Other objects may append to the same file in between, so each stretch keeps its own offset
    // and length. The oldest bytes are the ones that move out, so the stretches followed by
    // `memoria_` stay in order: with 80 bytes set aside and 16 added later, size() is 96.
    tramos_.emplace_back(archivo_->Agregar(memoria_), memoria_.size());
    aparte_ += memoria_.size();
    memoria_ = QByteArray();
}

void TGruposCodigo::Recorrer(const std::function<void(QByteArrayView)>& tramo) const
{
    // One buffer serves all stretches, so the view handed to `tramo` is good only during that call
    // and must be copied to be kept. With no bytes at all, `tramo` is not called.
    QByteArray leido;
    for (const auto& [desde, largo] : tramos_) {
        leido.resize(largo);
        archivo_->Leer(desde, leido.data(), largo);
        tramo(leido);
    }
    if (!memoria_.isEmpty()) tramo(memoria_);
}

QByteArray TGruposCodigo::Bytes() const
{
    // Bytes that are all in memory come back as a shared QByteArray, without copying the data.
    if (tramos_.empty()) return memoria_;
    QByteArray todos;
    todos.reserve(size());
    Recorrer([&todos](QByteArrayView t) { todos.append(t); });
    return todos;
}

QString TextoResultado(TResultadoCorrida r)
{
    switch (r) {
    case TResultadoCorrida::Terminada: return QStringLiteral("terminada");
    case TResultadoCorrida::Detenida: return QStringLiteral("detenida");
    case TResultadoCorrida::Error: break;
    }
    return QStringLiteral("error");
}

TResultadoCorrida ResultadoDeTexto(const QString& texto)
{
    // Comparing with TextoResultado's own output keeps both directions in step; a new outcome must
    // be added to this list as well as to that switch.
    for (TResultadoCorrida r : {TResultadoCorrida::Terminada, TResultadoCorrida::Detenida,
                                TResultadoCorrida::Error})
        if (texto == TextoResultado(r))
            return r;
    throw EConvertError(QStringLiteral("Registro de corrida: resultado desconocido '%1'").arg(texto));
}

const TCodigoCorrida* TRegistroCorrida::Codigo(const QString& codigo) const
{
    // The pointer leads into Codigos, so it is lost when that vector is changed or the record goes
    // away.
    for (const TCodigoCorrida& c : Codigos)
        if (c.Codigo == codigo)
            return &c;
    return nullptr;
}

QJsonObject ComoJson(const TRegistroCorrida& r)
{
    return QJsonObject{{"id", r.Id},
                       {"empresa", r.Empresa},
                       {"desde", Fecha(r.Desde)},
                       {"hasta", Fecha(r.Hasta)},
                       {"paginaCodigos", r.CodePage},
                       {"separadorDecimal", r.SeparadorDecimal},
                       {"lineas", r.Lineas},
                       {"codigos", CodigosArreglo(r.Codigos)},
                       {"omitidas", r.Omitidas},
                       {"motivos", QJsonArray::fromStringList(r.Motivos)},
                       {"sha256Archivo", QString::fromLatin1(r.ShaArchivo)},
                       {"huella", QString::fromLatin1(r.Huella)},
                       {"usuario", r.Usuario},
                       {"maquina", r.Maquina},
                       {"inicio", Hora(r.Inicio)},
                       {"fin", Hora(r.Fin)},
                       {"version", r.Version},
                       {"resultado", TextoResultado(r.Resultado)},
                       {"mensaje", r.Mensaje},
                       {"archivo", r.Archivo}};
}

TRegistroCorrida DeJson(const QJsonObject& o)
{
    TRegistroCorrida r;
    r.Id = o.value("id").toString();
    // The default lies outside the 16-bit range on purpose: a missing, non-numeric or fractional
    // value becomes 100000 and fails the same test as 40000 would, instead of passing as company
    // 0.
    const int empresa = o.value("empresa").toInt(100000);
    if (empresa < -32768 || empresa > 32767)
        throw EConvertError(QStringLiteral("Registro de corrida: empresa no válida."));
    r.Empresa = static_cast<std::int16_t>(empresa);
    r.Desde = FechaDe(o.value("desde"), "desde");
    r.Hasta = FechaDe(o.value("hasta"), "hasta");
    r.CodePage = o.value("paginaCodigos").toString();
    r.SeparadorDecimal = o.value("separadorDecimal").toString();
    r.Lineas = o.value("lineas").toInt();
    r.Codigos = CodigosDeArreglo(o.value("codigos"));
    r.Omitidas = o.value("omitidas").toInt();
    for (const QJsonValue& m : o.value("motivos").toArray())
        r.Motivos << m.toString();
    r.ShaArchivo = o.value("sha256Archivo").toString().toLatin1();
    r.Huella = o.value("huella").toString().toLatin1();
    r.Usuario = o.value("usuario").toString();
    r.Maquina = o.value("maquina").toString();
    r.Inicio = HoraDe(o.value("inicio"));
    r.Fin = HoraDe(o.value("fin"));
    r.Version = o.value("version").toString();
    r.Resultado = ResultadoDeTexto(o.value("resultado").toString());
    r.Mensaje = o.value("mensaje").toString();
    r.Archivo = o.value("archivo").toString();
    return r;
}

QByteArray CodigosComoJson(const std::vector<TCodigoCorrida>& codigos)
{
    return QJsonDocument(CodigosArreglo(codigos, false)).toJson(QJsonDocument::Compact);
}

std::vector<TCodigoCorrida> CodigosDeJson(const QByteArray& texto)
{
    return CodigosDeArreglo(Documento(texto).array());
}

QByteArray GruposComoJson(const std::vector<TCodigoCorrida>& codigos)
{
    // Written straight into the bytes the statement binds, a stretch of base64 at a time: a
    // year's groups are tens of megabytes, and a JSON object would hold them twice more.
    std::vector<QByteArray> claves;
    // Two for the braces. Per code, the brackets around its key in `claves` are not written, but
    // colon, quotes and comma add four, hence size + 2; base64 takes 4 characters for each 3 bytes
    // begun. One code "A" with 8 digest bytes gives 2 + 5 + 2 + 12 = 21 for a text of 20, as the
    // first code has no comma.
    qsizetype largo = 2;
    for (const TCodigoCorrida& c : codigos) {
        // The code's own text as JSON writes it (its quotes and escapes).
        claves.push_back(QJsonDocument(QJsonArray{c.Codigo}).toJson(QJsonDocument::Compact));
        largo += claves.back().size() + 2 + (c.Grupos.size() + 2) / 3 * 4;
    }
    QByteArray texto;
    texto.reserve(largo);
    texto += '{';
    // Whole base64 quanta at a time; the stretches of a code need not be.
    constexpr qsizetype Tramo = 3 * 16384;
    QByteArray pendiente;
    pendiente.reserve(Tramo);
    const auto codificar = [&] {
        texto += pendiente.toBase64();
        pendiente.resize(0);
    };
    for (size_t i = 0; i < codigos.size(); ++i) {
        if (i > 0) texto += ',';
        // Strips the array's brackets, so that ["A"] leaves "A" with its quotes.
        texto += QByteArrayView(claves[i]).sliced(1, claves[i].size() - 2);
        texto += ":\"";
        codigos[i].Grupos.Recorrer([&](QByteArrayView tramo) {
            for (qsizetype j = 0; j < tramo.size();) {
                // Takes what still fits in `pendiente`: a first stretch of 50000 bytes gives
                // 49152, coded at once as 65536 characters without padding, and 848 that wait for
                // the next stretch. Padding in mid-text would break the decoding.
                const qsizetype n = std::min(Tramo - pendiente.size(), tramo.size() - j);
                pendiente.append(tramo.sliced(j, n));
                j += n;
                if (pendiente.size() == Tramo) codificar();
            }
        });
        // Codes the remainder, padded if need be, and leaves `pendiente` empty, so the next code's
        // base64 starts afresh.
        codificar();
        texto += '"';
    }
    texto += '}';
    return texto;
}

void GruposDeJson(const QByteArray& texto, std::vector<TCodigoCorrida>& codigos)
{
    const QJsonObject o = Documento(texto).object();
    // A code without a key ends with no digests, whatever it held before; keys of codes not in the
    // list are ignored.
    for (TCodigoCorrida& c : codigos)
        c.Grupos = Grupos(o.value(c.Codigo), c.Codigo);
}
