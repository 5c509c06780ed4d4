// SPDX-License-Identifier: Apache-2.0
// THuellaGrupos: the fingerprint of the grouped rows a run writes. The generator hands it each
// written line's row of the grouped query and document code, in the order the file numbers
// them (cheap: two integers a line); Calcular then digests those rows, reading them from the
// grouped query (which must still be open and unchanged), on several threads. A row's digest
// is the SHA-256 of its document code and its fourteen grouped values (each value with its
// length, Null apart from empty, the date to the millisecond, the amount to 15 significant
// digits, so a sum added up in another order is the same amount); the run's fingerprint is the
// SHA-256 of the rows' digests in file order, and each code's the same over its own rows.
// Diferencias compares two records of one range code by code. Not thread-safe.
#pragma once

#include "RegistroCorrida.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TDataSet;

class THuellaGrupos {
public:
    void Linea(int registro, const QString& codigo);
    void Limpiar();
    int Cantidad() const { return int(filas_.size()); }
    // The fingerprints and each code's groups into `r`: r.Huella, and Huella and Grupos of the
    // codes in r.Codigos (codes missing there are added with their lines).
    void Calcular(TDataSet& agrupado, TRegistroCorrida& r) const;

private:
    std::vector<std::pair<int, int>> filas_;   // row of the grouped query, index into codigos_
    QStringList codigos_;
    int ultimo_ = -1;                          // the code of the line before
};

// The digest of one grouped row with its code (32 bytes).
QByteArray DigestoGrupo(TDataSet& agrupado, int registro, const QString& codigo);

struct TDiferenciaCodigo {
    QString Codigo;
    int Grupos = 0;      // groups changed, added or gone
    int LineasAntes = 0;
    int LineasAhora = 0;
};

// The codes whose fingerprint differs between the recorded run and the same range now, in the
// recorded codes' order and then the new ones. A code whose groups are the same but come in
// another order counts 0 groups: only its numbering changed.
std::vector<TDiferenciaCodigo> Diferencias(const TRegistroCorrida& antes,
                                           const TRegistroCorrida& ahora);
