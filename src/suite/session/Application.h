// SPDX-License-Identifier: Apache-2.0
// TApplication: the application object that host and plug-ins share (one per process, the
// global `Application` of libzsuite). It owns the plug-ins' top objects and carries the current
// company code in its tag, which the host sets and the plug-ins only read. Non-visual objects
// become its QObject children; windows cannot have a non-widget parent in Qt, so they stay
// top-level and are tracked here instead: either way the application deletes what it still owns
// in ReleaseComponents. Deleting an owned object elsewhere is fine (it leaves the list).
// User-interface thread only.
#pragma once

#include "suite/session/Export.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>

class ZSUITE_EXPORT TApplication : public QObject {
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;

    int32_t Tag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }

    // Takes ownership of `component` (a data module, a form).
    void InsertComponent(QObject* component);
    // Gives ownership back without deleting.
    void RemoveComponent(QObject* component);
    // The objects owned now, in the order they were inserted.
    QList<QObject*> Components() const;
    bool Owns(const QObject* component) const;

    // Deletes every object still owned, the last inserted first. Windows need a live
    // QApplication, so hosts call this (or the modules' unload) before they end.
    void ReleaseComponents();

private:
    QList<QPointer<QObject>> owned_;
    int32_t tag_ = 0;
};

ZSUITE_EXPORT extern TApplication Application;
