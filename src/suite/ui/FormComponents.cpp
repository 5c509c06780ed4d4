// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/FormComponents.h"

// Both constructors only hand the owner to QObject, which deletes its children.
TPBJustOne::TPBJustOne(QObject* owner) : QObject(owner) {}

TApplicationEvents::TApplicationEvents(QObject* owner) : QObject(owner) {}
