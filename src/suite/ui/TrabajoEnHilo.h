// SPDX-License-Identifier: Apache-2.0
// EjecutarEnHilo: runs a piece of work on a thread of its own while the calling user-interface
// thread keeps processing events (repaints, the stop button), and returns when the work has
// ended. An exception of the work is caught on its thread and raised again on the caller's as a
// new exception of the same platform kind with the same message (TErrorCapturado): no exception
// object ever crosses threads. When the event loop is ended from outside (the application quits)
// the statements of the work are asked to stop (Interrupcion) and the call waits for it and
// raises EAbort. The work must not touch widgets or objects of the calling thread. Call from the
// user-interface thread only.
#pragma once

#include "suite/session/Export.h"

#include <functional>

ZSUITE_EXPORT void EjecutarEnHilo(const std::function<void()>& trabajo);
