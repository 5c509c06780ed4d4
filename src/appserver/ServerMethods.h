// The late-bound methods of the server objects. Each takes the server's database and the
// call's arguments by reference and returns the status the caller tests.
#pragma once

#include "platform/Variant.h"

#include <QVector>

class TDirectDatabase;

namespace ServerMethods {

// args[0]: a variant array, the statement text followed by the values of its parameters in the
// order in which they first appear; args[1]: not used; args[2]: receives the database's message.
// Returns 1 when the statement failed (the message says why), 0 when it ran.
int EjecutarSQL(TDirectDatabase& db, QVector<Variant>& args);

}  // namespace ServerMethods
