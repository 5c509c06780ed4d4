// The statements of a backend's schema file (db/schema-<motor>.sql of the source tree) that
// create the given tables or their indexes, in the file's order, so that a benchmark measures
// the tables the product creates. Throws EInOutError when the file cannot be read.
#pragma once

#include "platform/Exceptions.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

inline QStringList SentenciasDelEsquema(const QString& pStMotor, const QStringList& pTablas)
{
    QFile archivo(QStringLiteral(ZELMOR_SOURCE_DIR "/db/schema-%1.sql").arg(pStMotor));
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("cannot read ") + archivo.fileName());
    QString texto = QString::fromUtf8(archivo.readAll());
    texto.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList nombres;
    for (const QString& t : pTablas) nombres << QRegularExpression::escape(t);
    const QRegularExpression deLasTablas(
        QStringLiteral("\\b(TABLE|ON) (%1) ").arg(nombres.join('|')));
    QStringList sentencias;
    for (const QString& parte : texto.split(QLatin1Char(';')))
        if (parte.contains(deLasTablas)) sentencias << parte.trimmed();
    return sentencias;
}
