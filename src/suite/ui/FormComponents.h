// SPDX-License-Identifier: Apache-2.0
// Non-visual components of the process-form base that the suite carries for its forms but that
// have no behaviour in this program: the single-instance guard `TPBJustOne` and the application
// events hub `TApplicationEvents`. They exist so that forms find them by name. QObject-owned.
#pragma once

#include "suite/session/Export.h"

#include <QObject>

class ZSUITE_EXPORT TPBJustOne : public QObject {
    Q_OBJECT
public:
    explicit TPBJustOne(QObject* owner = nullptr);
};

class ZSUITE_EXPORT TApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit TApplicationEvents(QObject* owner = nullptr);
};
