// SPDX-License-Identifier: Apache-2.0
// Sequenced output file names: numbered (_001, _002, ...) or with a random three-digit number.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"

#include <QDateTime>
#include <QFileInfo>

#include <limits>
#include <random>

namespace {

// A dangling link counts as taken: a file written under its name would land elsewhere.
bool Existe(const QString& pStNombre)
{
    const QFileInfo info(pStNombre);
    return info.exists() || info.isSymLink();
}

// An existing file nobody holds may be written again; a dangling link never: ArchivoenUso finds
// no file behind it, and the writing would land at the link's target.
bool Reutilizable(const QString& pStNombre)
{
    return QFileInfo::exists(pStNombre) && !TDtmGnLibre::ArchivoenUso(pStNombre);
}

struct TPartesNombre {
    QString Carpeta;    // up to and including the last "/"
    QString Base;       // the file name without its extension
    QString Extension;  // from the last dot of the file name on, the dot included
};

TPartesNombre Partir(const QString& pStNombre)
{
    const qsizetype barra = pStNombre.lastIndexOf(QLatin1Char('/'));
    TPartesNombre partes;
    partes.Carpeta = pStNombre.left(barra + 1);
    const QString archivo = pStNombre.mid(barra + 1);
    const qsizetype punto = archivo.lastIndexOf(QLatin1Char('.'));
    partes.Base = punto < 0 ? archivo : archivo.left(punto);
    partes.Extension = punto < 0 ? QString() : archivo.mid(punto);
    return partes;
}

// "%.3d": at least three digits, a minus sign in front of the zeros.
QString Tres(int pInNumero) { return QString::asprintf("%.3d", pInNumero); }

constexpr int kSorteosMaximos = 1000;

}  // namespace

QString TDtmGnLibre::GenerarSecuenciaArchivo(const QString& pStFileName, bool pBoUseExist)
{
    const TPartesNombre partes = Partir(pStFileName);
    const auto candidato = [&](int n) {
        return QStringLiteral("%1%2_%3%4")
            .arg(partes.Carpeta, partes.Base, Tres(n), partes.Extension);
    };
    // The counter is 16-bit: past its top the names would wrap to negative numbers.
    for (int n = 1; n <= std::numeric_limits<int16_t>::max(); ++n) {
        const QString nombre = candidato(n);
        if (!Existe(nombre)) return nombre;
        if (pBoUseExist && Reutilizable(nombre)) return nombre;
    }
    throw Exception(QStringLiteral("Error GenerarSecuenciaArchivo: no queda nombre libre para %1 "
                                   "(hasta %2).")
                        .arg(pStFileName, candidato(std::numeric_limits<int16_t>::max())));
}

void TDtmGnLibre::GenerarSecuenciaArchivo(const QString& pStFileName, const QString& pStFileExt,
                                          QString& pStArchivoError)
{
    std::mt19937 azar(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()));
    std::uniform_int_distribution<int> cien(0, 99);
    const auto sortear = [&] {
        pStArchivoError = QStringLiteral("%1%2.%3").arg(pStFileName, Tres(cien(azar)), pStFileExt);
    };
    sortear();
    for (int sorteo = 1; Existe(pStArchivoError); ++sorteo) {
        // An existing name is handed out again when nobody holds it and it can be written
        // (ArchivoenUso counts a file it cannot open for writing as in use).
        if (Reutilizable(pStArchivoError)) return;
        if (sorteo >= kSorteosMaximos)
            throw Exception(
                QStringLiteral("Error GenerarSecuenciaArchivo: los %1 nombres sorteados "
                               "para %2 estaban en uso.")
                    .arg(kSorteosMaximos)
                    .arg(pStFileName + QStringLiteral("###.") + pStFileExt));
        sortear();
    }
}
