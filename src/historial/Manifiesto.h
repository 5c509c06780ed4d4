// SPDX-License-Identifier: Apache-2.0
// The manifest: a run's record as JSON beside its file ("<file>.manifiesto"), put in place with
// the file. Preparar writes it to "<file>.manifiesto.incompleto" (synced) and removes the old
// manifest before the file is replaced; Colocar renames it over the manifest after. A run
// killed at any step thus leaves the old file with its own manifest or none, or the new file
// with none or its own: never a manifest beside a file that it does not describe. Errors are
// EInOutError.
#pragma once

#include "RegistroCorrida.h"

#include <QString>

#include <optional>

extern const QString SufijoManifiesto;   // ".manifiesto"

QString ArchivoManifiesto(const QString& archivo);

void PrepararManifiesto(const QString& archivo, const TRegistroCorrida& r);
void ColocarManifiesto(const QString& archivo);

// The record of the manifest beside `archivo`; empty when there is none. EConvertError for one
// that cannot be read.
std::optional<TRegistroCorrida> LeerManifiesto(const QString& archivo);
