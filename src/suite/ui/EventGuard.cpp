#include "suite/ui/EventGuard.h"

const QString SUnknownException = QStringLiteral("Error inesperado.");

void ShowException(QWidget* parent, const QString& message) noexcept
{
    try {
        MessageBoxes().Error(parent, message);
    } catch (...) {
        // Nothing left to tell the user with; the event loop must not see it.
    }
}
