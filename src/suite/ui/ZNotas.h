// SPDX-License-Identifier: Apache-2.0
// TZNotas: the notes component of a process form. It only carries the form's title and name
// for the suite's notes; the program's code does not call it. Owned through QObject parenting.
#pragma once

#include "suite/session/Export.h"

#include <QObject>
#include <QString>

class ZSUITE_EXPORT TZNotas : public QObject {
    Q_OBJECT
public:
    explicit TZNotas(QObject* owner = nullptr);

    QString TituloForma;   // form title
    QString Forma;         // form name
};
