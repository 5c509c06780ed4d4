// SPDX-License-Identifier: Apache-2.0
// TAnclaje: the platform's anchors for controls placed at fixed positions in a parent. Each
// control keeps the distance from the parent's edges that it has in the design (the parent at
// its design size): anchored left and right it grows with the parent's width, anchored top and
// bottom with its height; anchored right only it moves. The parent never gets smaller than its
// design (its minimum size), so the scroll box around it scrolls instead. Owned by the parent
// (QObject child); user-interface thread only.
#pragma once

#include "suite/session/Export.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

class ZSUITE_EXPORT TAnclaje : public QObject {
    Q_OBJECT
public:
    TAnclaje(QWidget* padre, QSize diseno);

    QSize Diseno() const { return diseno_; }
    // Anchors `control` (a child of the parent) by its current geometry, the design one.
    void Anclar(QWidget* control, Qt::Edges bordes);
    void Aplicar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TAncla {
        QPointer<QWidget> Control;
        QRect Diseno;
        Qt::Edges Bordes;
    };

    QWidget* padre_;
    QSize diseno_;
    QVector<TAncla> anclas_;
};
