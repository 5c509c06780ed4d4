// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/ZRDBQbe.h"

#include "suite/data/DataSet.h"
#include "platform/Exceptions.h"
#include "suite/ui/EventGuard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

// Builds a panel of two buttons that requery or close the dataset bound to it. A click reaches
// Consultar or Limpiar through Guard, while code that calls them directly gets their exceptions
// itself. Both commands obtain the dataset from RequireDataset, so SetDataset must come first.
TZRDBQbe::TZRDBQbe(QWidget* parent)
    : QFrame(parent), consultar_(new QPushButton(this)), limpiar_(new QPushButton(this))
{
    setFrameShape(QFrame::NoFrame);
    consultar_->setObjectName(QStringLiteral("BtnConsultar"));
    consultar_->setText(QStringLiteral("&Consultar"));
    consultar_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    limpiar_->setObjectName(QStringLiteral("BtnLimpiar"));
    limpiar_->setText(QStringLiteral("&Limpiar"));
    limpiar_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // As tall as the panel, like the accept button beside it.
    for (QPushButton* boton : {consultar_, limpiar_})
        boton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(consultar_);
    layout->addWidget(limpiar_);
    connect(consultar_, &QPushButton::clicked, this, [this] { Guard(window(), [this] { Consultar(); }); });
    connect(limpiar_, &QPushButton::clicked, this, [this] { Guard(window(), [this] { Limpiar(); }); });
}

void TZRDBQbe::SetDataset(TDataSet* dataset)
{
    // Stored in a QPointer, which turns null when the dataset is destroyed; RequireDataset then
    // raises instead of using a dead object.
    dataset_ = dataset;
}

TDataSet& TZRDBQbe::RequireDataset() const
{
    if (!dataset_)
        throw EDatabaseError(objectName() + QStringLiteral(": Missing DataSet property"));
    return *dataset_;
}

void TZRDBQbe::Consultar()
{
    TDataSet& dataset = RequireDataset();
    // Parameters first: when the form refuses them the old result stays on screen.
    if (OnSetupParametros)
        OnSetupParametros(this);
    // The form's OnAbrir receives this step and decides when it runs; if it never calls it, the
    // dataset stays as it was. An active dataset is closed first so that Open starts again with
    // the new parameters.
    const auto abrir = [&dataset] {
        if (dataset.Active())
            dataset.Close();
        dataset.Open();
    };
    if (OnAbrir)
        OnAbrir(abrir);
    else
        abrir();
}

void TZRDBQbe::Limpiar()
{
    RequireDataset().Close();
}
