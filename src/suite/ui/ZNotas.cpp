/*
 * The owner becomes the QObject parent, which deletes this component with itself.
 */
#include "suite/ui/ZNotas.h"

TZNotas::TZNotas(QObject* owner) : QObject(owner) {}
