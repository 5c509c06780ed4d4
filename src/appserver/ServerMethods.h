// SPDX-License-Identifier: Apache-2.0
// The late-bound methods of the server objects. Each takes the server's database and the
// call's arguments by reference and returns the status the caller tests.
#pragma once

#include "platform/Variant.h"

#include <QVector>

class TDirectDatabase;

namespace ServerMethods {

// args[0]: a variant array, the statement text followed by the values of its parameters in the
// order in which they first appear; args[1]: not used; args[2]: receives the database's message.
// The statement is one text holding one statement. Returns 1 when the arguments are not that or
// the statement failed (the message says why), 0 when it ran; never raises.
int EjecutarSQL(TDirectDatabase& db, QVector<Variant>& args);

// args[0]: a variant array of up to four codes, country, department, municipality, locality
// (missing, Null or Empty codes count as 0; each a whole number of 16 bits); args[1]: receives
// a variant array of the four names in the same order; args[2]: receives the message. A level
// whose row is missing (or whose own code is 0 or below) gives "NO EXISTE"; a locality 0 without a row
// gives "". Returns 0 with the names, or 1 with the message and args[1] left as it was.
int DiviPol(TDirectDatabase& db, QVector<Variant>& args);

}  // namespace ServerMethods
