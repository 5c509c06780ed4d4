// SPDX-License-Identifier: Apache-2.0
// THostWindow: the host's frame. It embeds the module's window in its central area and forwards
// its own resizing to the module (CambiarTamano with the area's width and height), reporting any
// exception through the event guard. It does not own the module's window: the module's unload
// releases it, and the window must be unloaded before this frame is deleted. UI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>

class TModuleHost;

class THostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit THostWindow(TModuleHost& module);

    void Embed(QWidget* moduleWindow);
    QWidget* Area() const { return area_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ForwardSize();

    TModuleHost& module_;
    QWidget* area_;
    QPointer<QWidget> embedded_;
};
