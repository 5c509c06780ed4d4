// SPDX-License-Identifier: Apache-2.0
// Event types of the suite's visual components, in the platform's style: a component holds a
// plain function per event and raises it with itself as the sender. A handler may throw; the
// component raises it inside the event guard (EventGuard.h), so nothing reaches Qt's event loop.
#pragma once

#include <QObject>

#include <functional>

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;
