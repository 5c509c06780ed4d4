// SPDX-License-Identifier: Apache-2.0
// The stores of the run history. IAlmacenHistorial is what the history needs of one: keep a
// record, list a company's runs (or all), find the run that wrote a file by its SHA-256.
// TAlmacenSql keeps them in the table NM_HINTE on a direct connection: the per-user file
// ($XDG_DATA_HOME/zelmor/historial.sqlite, default ~/.local/share, made with its table on
// first use) or the suite's database, where the schema has the table. Errors are the data
// layer's EDatabaseError (and EConvertError for a row that is not a record); the caller decides
// what a failed store means. One thread.
#pragma once

#include "RegistroCorrida.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TDirectDatabase;

class IAlmacenHistorial {
public:
    virtual ~IAlmacenHistorial() = default;
    // Where the records go, for messages ("el historial ...").
    virtual QString Nombre() const = 0;
    virtual void Guardar(const TRegistroCorrida& r) = 0;
    // Newest first; every company when none is given.
    virtual std::vector<TRegistroCorrida> Corridas(std::optional<std::int16_t> empresa) = 0;
    // The newest run whose file had this SHA-256 (hex).
    virtual std::optional<TRegistroCorrida> PorSha(const QByteArray& sha) = 0;
};

extern const QString STablaHistorial;   // "NM_HINTE"

// The per-user history file under $XDG_DATA_HOME (the folder made when missing).
QString ArchivoHistorialUsuario();

class TAlmacenSql : public IAlmacenHistorial {
public:
    // On a connection of the caller's (the suite's database: the table must exist).
    TAlmacenSql(TDirectDatabase& db, QString nombre);
    // The per-user SQLite file at `archivo`, its table made when missing.
    static std::unique_ptr<TAlmacenSql> DeUsuario(const QString& archivo = ArchivoHistorialUsuario());
    ~TAlmacenSql() override;

    QString Nombre() const override { return nombre_; }
    void Guardar(const TRegistroCorrida& r) override;
    std::vector<TRegistroCorrida> Corridas(std::optional<std::int16_t> empresa) override;
    std::optional<TRegistroCorrida> PorSha(const QByteArray& sha) override;

private:
    TAlmacenSql(std::unique_ptr<TDirectDatabase> propia, QString nombre);

    std::unique_ptr<TDirectDatabase> propia_;
    TDirectDatabase& db_;
    QString nombre_;
};
