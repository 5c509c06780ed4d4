// SPDX-License-Identifier: Apache-2.0
// SepararParametros: splits the host's extra-parameter string into entries. Words are separated
// by spaces, a value in double quotes may hold spaces, and entries keep their order; every entry
// whose upper-case form begins with "AND" leaves the list and the first of them is left in the
// string (the condition), which is otherwise emptied. Pure; never throws.
#pragma once

#include "platform/StringList.h"

#include <QString>

// pStParametros is consumed: on return it holds the condition ("" when there is none).
void SepararParametros(QString& pStParametros, TStringList& pSlParams);

// The load entry's step on the session globals: a new list in gSlParams, gStParHpv split.
void SepararParametros();
