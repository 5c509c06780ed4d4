// SPDX-License-Identifier: Apache-2.0
#include "ServidorRedPrueba.h"

#include "appserver/red/ClienteRed.h"
#include "appserver/red/UsuariosServidor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace RedPrueba {

namespace {

// Prepares a server inside the test process, with the files it reads. The constructor obtains the
// certificate, writes both ini files and the users file, and only then creates and starts the
// server from the ini on disk. Sesion afterwards combines the port in use with the station's file.
// Certificado reports failure through its result, while Escribir and the constructor throw
// std::runtime_error.
void Escribir(const QString& path, const QByteArray& texto)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}   // namespace

// The statics keep one folder and one outcome for the whole process. `hecho` is set before openssl
// runs, so a failure is remembered and not tried again. The paths are filled in either way; only
// the result and `why` tell whether the files can be used.
bool Certificado(QString& cert, QString& clave, QString& why)
{
    static QTemporaryDir carpeta;
    static bool hecho = false;
    static QString error;
    if (!hecho) {
        hecho = true;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                       "-subj", "/CN=localhost", "-addext",
                       "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                       carpeta.filePath("clave.pem"), "-out", carpeta.filePath("cert.pem")});
        // The fixed prefix keeps `error` non-empty even when openssl could not start and wrote
        // nothing, which is what makes the function return false.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            error = QStringLiteral("openssl req -x509 failed: ") +
                    QString::fromLocal8Bit(openssl.readAllStandardError());
    }
    cert = carpeta.filePath("cert.pem");
    clave = carpeta.filePath("clave.pem");
    why = error;
    return error.isEmpty();
}

TServidorPrueba::TServidorPrueba(const QString& carpeta, const QStringList& aliasParams,
                                 const QStringList& extra)
    : carpeta_(carpeta)
{
    QString cert, clave, why;
    if (!Certificado(cert, clave, why))
        throw std::runtime_error(why.toStdString());
    QByteArray ini = "[Alias:ZELMOR_TEST]\n";
    for (const QString& p : aliasParams)
        ini += p.toUtf8() + '\n';
    ini += "[ServidorAplicacion]\nDireccion=127.0.0.1:0\nCertificado=" + cert.toUtf8() +
           "\nClave=" + clave.toUtf8() + "\nArchivoUsuarios=usuarios\nMilisegundosFallo=50\n";
    // These lines must come last: the section opened above is still the current one, so they fall
    // into it.
    for (const QString& l : extra)
        ini += l.toUtf8() + '\n';
    Escribir(ConfigServidor(), ini);
    Escribir(ConfigEstacion(), "[ServidorAplicacion]\nCertificadoCA=" + cert.toUtf8() + '\n');
    // The file name must match ArchivoUsuarios in the ini.
    TUsuariosServidor(carpeta_ + QStringLiteral("/usuarios"))
        .Agregar(QStringLiteral("ana"), QStringLiteral("secreto"));
    servidor_ = std::make_unique<TServidorRed>(TConfigServidorRed::Leer(ConfigServidor()));
    servidor_->Iniciar();
    ZAppServerRed::RegisterTcpProtocol();
}

TServidorPrueba::~TServidorPrueba() = default;

// Checks nothing, so a test can pass a wrong user or password to see it refused at login.
TServerSession TServidorPrueba::Sesion(const QString& usuario, const QString& password) const
{
    TServerSession s;
    s.Protocolo = QStringLiteral("TCP");
    s.AliasCnx = QStringLiteral("ZELMOR_TEST");
    s.Servidor = QStringLiteral("127.0.0.1:%1").arg(Puerto());
    s.Usuario = usuario;
    s.Password = password;
    s.ConfigPath = ConfigEstacion();
    return s;
}

}   // namespace RedPrueba
