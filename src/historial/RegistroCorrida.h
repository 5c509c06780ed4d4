// SPDX-License-Identifier: Apache-2.0
// TRegistroCorrida: what one run of the accounting interface leaves behind: its range and
// settings, what it wrote (lines and totals per document code, rows left out and why), the
// SHA-256 of the file, the fingerprint of the grouped rows it wrote, who ran it, where, when,
// with which program version, how it ended and to which file. A plain value; its JSON form is
// the manifest's and the stores' text columns'. DeJson raises EConvertError for a text that is
// not such a record.
#pragma once

#include "platform/DateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TArchivoTemporal;

enum class TResultadoCorrida { Terminada, Detenida, Error };

// "terminada", "detenida", "error": as the stores and the manifest write it.
QString TextoResultado(TResultadoCorrida r);
TResultadoCorrida ResultadoDeTexto(const QString& texto);   // EConvertError when unknown

// A code's group digests, 8 bytes each, in file order. A run just made may keep most of them in
// a temporary file (a year has millions); a record read back holds them in memory. A value:
// copies share the file, whose stretches never change once written.
class TGruposCodigo {
public:
    static constexpr int TamGrupo = 8;

    TGruposCodigo() = default;
    TGruposCodigo(QByteArray bytes) : memoria_(std::move(bytes)) {}   // NOLINT: a record's bytes

    qsizetype size() const { return aparte_ + memoria_.size(); }
    bool isEmpty() const { return size() == 0; }
    void clear() { *this = {}; }
    void Agregar(QByteArrayView grupos) { memoria_.append(grupos); }
    qsizetype EnMemoria() const { return memoria_.size(); }
    // The bytes held in memory go to the end of `archivo`'s (always the same file).
    void Apartar(const std::shared_ptr<TArchivoTemporal>& archivo);

    // The bytes in order, a stretch at a time (those in the file read back a stretch at a time).
    void Recorrer(const std::function<void(QByteArrayView)>& tramo) const;
    QByteArray Bytes() const;
    friend bool operator==(const TGruposCodigo& a, const TGruposCodigo& b)
    {
        return a.Bytes() == b.Bytes();
    }

private:
    std::shared_ptr<TArchivoTemporal> archivo_;
    std::vector<std::pair<qint64, qint64>> tramos_;   // in the file: where, how long
    qint64 aparte_ = 0;
    QByteArray memoria_;                              // after the file's
};

struct TCodigoCorrida {
    QString Codigo;
    std::int32_t Lineas = 0;
    double Debitos = 0;
    double Creditos = 0;
    QByteArray Huella;   // SHA-256 of the code's grouped rows in file order, hex
    TGruposCodigo Grupos;   // 8 bytes of each grouped row's own digest
};

struct TRegistroCorrida {
    QString Id;                    // unique per run
    std::int16_t Empresa = 0;
    TDateTime Desde = 0;
    TDateTime Hasta = 0;
    QString CodePage;
    QString SeparadorDecimal;
    std::int32_t Lineas = 0;
    std::vector<TCodigoCorrida> Codigos;   // in the order of their first line
    std::int32_t Omitidas = 0;
    QStringList Motivos;           // why each row was left out
    QByteArray ShaArchivo;         // hex; empty when the run wrote no file
    QByteArray Huella;             // SHA-256 of all grouped rows written, in file order, hex
    QString Usuario;
    QString Maquina;
    QDateTime Inicio;              // wall clock, to the second
    QDateTime Fin;
    QString Version;
    TResultadoCorrida Resultado = TResultadoCorrida::Error;
    QString Mensaje;               // the error that ended the run
    QString Archivo;               // absolute path of the interface file

    const TCodigoCorrida* Codigo(const QString& codigo) const;
};

QJsonObject ComoJson(const TRegistroCorrida& r);
TRegistroCorrida DeJson(const QJsonObject& o);

// The per-code part alone, as the stores keep it in a text column: without the group digests,
// which go in a column of their own (a year's run has hundreds of thousands), read only to
// verify a file.
QByteArray CodigosComoJson(const std::vector<TCodigoCorrida>& codigos);
std::vector<TCodigoCorrida> CodigosDeJson(const QByteArray& texto);
QByteArray GruposComoJson(const std::vector<TCodigoCorrida>& codigos);
void GruposDeJson(const QByteArray& texto, std::vector<TCodigoCorrida>& codigos);
