// SPDX-License-Identifier: Apache-2.0
#include "UsuariosServidor.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <semaphore>

namespace {

// Keeps a text file of users and password hashes, and checks logins against it. Agregar and
// Verificar both read the file through Buscar: the first to collect the other users' lines before
// rewriting it, the second to get one hash. Verificar falls back on the hash from Ficticio when
// there is no such user, and a semaphore shared by all instances limits the checks that run
// together.
void IniciarSodium()
{
    if (sodium_init() < 0)
        throw EInOutError(QStringLiteral("No se pudo iniciar la biblioteca criptográfica"));
}

// The hash of the user's line, empty when the user has none; the other lines in `resto`.
QByteArray Buscar(const QString& archivo, const QString& usuario, QList<QByteArray>* resto)
{
    QFile f(archivo);
    // A missing file means no users yet, so the first Agregar can create it.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer el archivo de usuarios %1: %2")
                              .arg(archivo, f.errorString()));
    QByteArray hash;
    for (QByteArray linea : f.readAll().split('\n')) {
        linea = linea.trimmed();
        if (linea.isEmpty())
            continue;
        const qsizetype dosPuntos = linea.indexOf(':');
        // A line with no colon, or with one at its start, belongs to no user and goes to `resto`
        // unchanged. If a name is repeated, the last line's hash wins.
        if (dosPuntos > 0 &&
            QString::fromUtf8(linea.left(dosPuntos)).compare(usuario, Qt::CaseInsensitive) == 0)
            hash = linea.mid(dosPuntos + 1);
        else if (resto)
            resto->push_back(linea);
    }
    return hash;
}

// The hash an unknown user's password is checked against, made once.
const QByteArray& Ficticio()
{
    // Uses the same cost limits as Agregar, so checking against it takes as long as a real check.
    // The static is made once even when threads race to it.
    static const QByteArray hash = [] {
        char h[crypto_pwhash_STRBYTES];
        crypto_pwhash_str(h, "x", 1, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE);
        return QByteArray(h);
    }();
    return hash;
}

}   // namespace

void TUsuariosServidor::Preparar()
{
    IniciarSodium();
    Ficticio();
}

TUsuariosServidor::TUsuariosServidor(QString archivo) : archivo_(std::move(archivo)) {}

bool TUsuariosServidor::NombreValido(const QString& usuario)
{
    // The size is in UTF-16 units, so a character outside the basic plane counts as two.
    if (usuario.isEmpty() || usuario.size() > 64)
        return false;
    // A colon would end the name early in its line, and a line break would split the entry in two.
    for (QChar c : usuario)
        if (c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

void TUsuariosServidor::Agregar(const QString& usuario, const QString& password) const
{
    if (!NombreValido(usuario))
        throw EInOutError(QStringLiteral("Nombre de usuario no válido: '%1'").arg(usuario));
    if (password.isEmpty())
        throw EInOutError(QStringLiteral("La contraseña no puede estar vacía"));
    IniciarSodium();
    QByteArray clave = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int r = crypto_pwhash_str(hash, clave.constData(), size_t(clave.size()),
                                    crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before the result is looked at, so the failure path clears this copy too.
    sodium_memzero(clave.data(), size_t(clave.size()));
    if (r != 0)
        throw EInOutError(QStringLiteral("No hay memoria para calcular la clave"));
    QList<QByteArray> lineas;
    // The returned hash is not needed here. With lines for ana and luis, adding ANA leaves luis's
    // line and then the new ANA line.
    Buscar(archivo_, usuario, &lineas);
    lineas.push_back(usuario.toUtf8() + ':' + QByteArray(hash));
    QSaveFile f(archivo_);
    if (!f.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("No se puede escribir el archivo de usuarios %1: %2")
                              .arg(archivo_, f.errorString()));
    // Set before anything is written, so the hashes go into a file that is already restricted to
    // its owner.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(lineas.join('\n') + '\n');
    // commit also reports an earlier failed write, and then the old file stays in place.
    if (!f.commit())
        throw EInOutError(QStringLiteral("No se puede escribir el archivo de usuarios %1: %2")
                              .arg(archivo_, f.errorString()));
}

bool TUsuariosServidor::Verificar(const QString& usuario, const QString& password) const
{
    IniciarSodium();
    // Each check takes the hash's 64 MB: many logins at once (fifty workstations at nine, or a
    // guesser) wait their turn instead of taking gigabytes.
    static std::counting_semaphore<4> enCurso(4);
    enCurso.acquire();
    // Gives the turn back on every way out, including an unreadable users file.
    struct TSuelta {
        ~TSuelta() { enCurso.release(); }
    } suelta;
    // An invalid name skips the file but still goes through the hash below.
    QByteArray hash = NombreValido(usuario) ? Buscar(archivo_, usuario, nullptr) : QByteArray();
    const bool existe = !hash.isEmpty();
    // An unknown user costs a hash too, so the answer's time does not tell the names.
    if (!existe)
        hash = Ficticio();
    QByteArray clave = password.toUtf8();
    const bool ok =
        crypto_pwhash_str_verify(hash.constData(), clave.constData(), size_t(clave.size())) == 0;
    sodium_memzero(clave.data(), size_t(clave.size()));
    // Both are needed: the hash from Ficticio does match its own password, and that must not let
    // an unknown user in.
    return existe && ok;
}
