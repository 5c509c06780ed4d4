// SPDX-License-Identifier: Apache-2.0
// Guard: the one road every event handler of the suite takes. It runs the handler and turns an
// exception into an error message box over `parent` (MessageBox.h), as the platform does; EAbort
// ends the handler silently. The handler simply stops where it threw: the guard undoes nothing,
// so handlers check before they change their form. Guard itself never throws, which keeps every
// exception away from Qt's event loop. User-interface thread only.
#pragma once

#include "platform/Exceptions.h"
#include "suite/session/Export.h"
#include "suite/ui/MessageBox.h"

#include <QString>

#include <exception>
#include <utility>

class QWidget;

// Shows `message` as an error over `parent`, in the user's words with a technical text as its
// detail (MensajeUsuario); swallows anything the message box throws.
ZSUITE_EXPORT void ShowException(QWidget* parent, const QString& message) noexcept;
ZSUITE_EXPORT extern const QString SUnknownException;   // message for a non-standard exception

// Runs `handler`; true when it ended without an exception.
template <class F>
bool Guard(QWidget* parent, F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowException(parent, e.Message());
    } catch (const std::exception& e) {
        ShowException(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(parent, SUnknownException);
    }
    return false;
}
