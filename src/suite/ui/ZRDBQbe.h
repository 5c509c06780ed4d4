// SPDX-License-Identifier: Apache-2.0
// TZRDBQbe: the query-by-example panel of a process form. Bound to a dataset with SetDataset, its
// query command raises OnSetupParametros (so the form sets the dataset's parameters) and then
// (re)opens the dataset; its clear command closes it. A set-up handler that raises stops the
// command with the dataset untouched; a failed open leaves it closed (the data layer's rule). The
// buttons run the commands inside the event guard. OnAbrir, when set, runs the (re)opening of
// the query command, so the form can wrap it in its busy sign and disable its controls.
// Does not own the dataset. Owned through QWidget parenting; user-interface thread only.
#pragma once

#include "suite/data/DataSet.h"
#include "suite/session/Export.h"
#include "suite/ui/Events.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QPushButton;

class ZSUITE_EXPORT TZRDBQbe : public QFrame {
    Q_OBJECT
public:
    explicit TZRDBQbe(QWidget* parent = nullptr);

    void SetDataset(TDataSet* dataset);
    TDataSet* Dataset() const { return dataset_; }

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    TNotifyEvent OnSetupParametros;
    std::function<void(const std::function<void()>& abrir)> OnAbrir;

    // The commands; they raise (EDatabaseError when no dataset is bound).
    void Consultar();
    void Limpiar();

    QPushButton* BotonConsultar() const { return consultar_; }
    QPushButton* BotonLimpiar() const { return limpiar_; }

private:
    TDataSet& RequireDataset() const;

    QPointer<TDataSet> dataset_;
    QPushButton* consultar_;
    QPushButton* limpiar_;
    int tag_ = 0;
};
