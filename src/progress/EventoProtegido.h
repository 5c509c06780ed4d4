// EjecutarProtegido: runs an event handler so that no exception reaches Qt's event loop. An
// exception is shown in a critical message box over the window and the handler simply ends,
// leaving the window as the handler left it. The one place to switch when the suite's shared
// guard arrives. User-interface thread only.
#pragma once

#include <QString>

#include <functional>

class QWidget;

using TMostrarError = std::function<void(QWidget* pVentana, const QString& pMensaje)>;

void EjecutarProtegido(QWidget* pVentana, const std::function<void()>& pManejador) noexcept;

// Replaces how the message is shown (tests answer without a screen); an empty function restores
// the message box. Returns the previous one.
TMostrarError SetMostrarError(TMostrarError pMostrar);
