// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/ZNotas.h"

// Hands the owner to QObject, which deletes this with it.
TZNotas::TZNotas(QObject* owner) : QObject(owner) {}
