// SPDX-License-Identifier: Apache-2.0
// TServidorRed: zelmor-appserver's service: the application server objects over gRPC. A login
// (user and password, over TLS) opens a session; every further call carries its token. Per
// alias the login is checked as the engine allows: a server engine (PostgreSQL) by opening the
// alias's database as that user (the pool's connections are opened then, so the server keeps
// no password after the login); SQLite against the server's users file. Wrong logins are
// answered after a delay and counted. Datasets come back as a stream of column-wise chunks, and
// several small ones at once in one answer (AbrirVarios);
// "EjecutarSQL" runs only the library's own statements, by their exact text; a client's cancel,
// a lost stream, the statement time limit and a stop of the server end the statement on the
// database. One log line per call on stderr (user, provider or method, rows, milliseconds,
// outcome; never a value or a password). Start raises EInOutError with the reason.
#pragma once

#include <QString>

#include <memory>

struct TConfigServidorRed {
    QString Direccion = QStringLiteral("127.0.0.1:7443");   // host:port to listen on
    QString Certificado;          // PEM certificate chain
    QString Clave;                // PEM private key
    bool TextoPlano = false;      // without TLS: only on a loopback address
    QString ArchivoUsuarios;      // users of SQLite aliases
    QString ConfigPath;           // the zelmor.ini whose aliases are served
    int MaxMensaje = 16 << 20;    // bytes, each way; 4 MB at the least
    int MaxPorUsuario = 4;        // statements at once per user (and the user's connections)
    int MaxTotal = 32;            // statements at once in all
    int SegundosSentencia = 300;  // a statement's time limit
    int SegundosInactividad = 1800;
    int MilisegundosFallo = 1000; // the answer's delay after a wrong login

    // The [ServidorAplicacion] section of the zelmor.ini at `path` (relative files against its
    // folder); missing keys keep the defaults.
    static TConfigServidorRed Leer(const QString& path);
};

class TServidorRed {
public:
    explicit TServidorRed(TConfigServidorRed config);
    ~TServidorRed();

    void Iniciar();                  // listens; the port chosen is Puerto()
    int Puerto() const;
    void Esperar();                  // until Detener
    // Stops taking calls; running ones get `graciaMs` to finish and are then cancelled.
    void Detener(int graciaMs = 5000);

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};
