// SPDX-License-Identifier: Apache-2.0
// TUsuariosServidor: the server's own users file, for aliases whose engine has no logins of its
// own (SQLite). One line per user, "name:hash", the hash made by libsodium's crypto_pwhash_str
// (Argon2id, salt and cost inside the hash), so the file holds no password. Names are compared
// without letter case. Agregar replaces a user's line and writes the file through a temporary
// file renamed over it (mode 0600). Verificar takes the time the hash asks for whatever the
// answer, also for an unknown user, and runs at most four at once (64 MB each). Errors
// (unreadable file, bad name) are EInOutError with Spanish messages. The file is read again on
// each Verificar. Thread-safe.
#pragma once

#include <QString>

class TUsuariosServidor {
public:
    explicit TUsuariosServidor(QString archivo);

    // A name is 1 to 64 characters without ':' or control characters.
    static bool NombreValido(const QString& usuario);
    void Agregar(const QString& usuario, const QString& password) const;
    bool Verificar(const QString& usuario, const QString& password) const;
    // Makes the hash an unknown user's check compares against, so that the first login does
    // not wait for it (a server calls this as it starts).
    static void Preparar();

private:
    QString archivo_;
};
