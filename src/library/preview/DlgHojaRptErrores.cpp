// SPDX-License-Identifier: Apache-2.0
#include "DlgHojaRptErrores.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPageSize>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The papers an office has at hand, Letter first (the report's own).
const struct {
    QPageSize::PageSizeId Id;
    const char* Nombre;
} Papeles[] = {
    {QPageSize::Letter, "Carta (216 x 279 mm)"},
    {QPageSize::Legal, "Oficio (216 x 356 mm)"},
    {QPageSize::A4, "A4 (210 x 297 mm)"},
    {QPageSize::Executive, "Ejecutivo (184 x 267 mm)"},
    {QPageSize::A5, "A5 (148 x 210 mm)"},
};

}  // namespace

// The sheet is copied into inicial_ and is not changed by the dialog; until Pagina() is called,
// the user's choice exists only in the widgets.
TDlgHojaRptErrores::TDlgHojaRptErrores(const QPageLayout& pPagina, QWidget* pOwner)
    : QDialog(pOwner), inicial_(pPagina)
{
    setObjectName(QStringLiteral("DlgHojaRptErrores"));
    setWindowTitle(QStringLiteral("Configurar página"));
    papel_ = new QComboBox(this);
    papel_->setObjectName(QStringLiteral("CmbPapel"));
    // The paper's id travels as the item's data, so the visible names can be reworded without
    // touching Pagina().
    for (const auto& p : Papeles)
        papel_->addItem(QString::fromUtf8(p.Nombre), int(p.Id));
    // A paper the list lacks (chosen in the print dialog) stays offered as it is.
    if (papel_->findData(int(pPagina.pageSize().id())) < 0)
        papel_->addItem(pPagina.pageSize().name(), int(pPagina.pageSize().id()));
    // The search finds an entry even for a paper outside the table, because the lines above have
    // just added it.
    papel_->setCurrentIndex(papel_->findData(int(pPagina.pageSize().id())));
    auto* etiqueta = new QLabel(QStringLiteral("&Papel:"), this);
    etiqueta->setBuddy(papel_);

    auto* orientacion = new QGroupBox(QStringLiteral("Orientación"), this);
    // Both buttons have the group box as parent, which makes them exclude each other. Pagina()
    // relies on this when it asks horizontal_ alone.
    vertical_ = new QRadioButton(QStringLiteral("&Vertical"), orientacion);
    vertical_->setObjectName(QStringLiteral("RbtVertical"));
    horizontal_ = new QRadioButton(QStringLiteral("&Horizontal"), orientacion);
    horizontal_->setObjectName(QStringLiteral("RbtHorizontal"));
    (pPagina.orientation() == QPageLayout::Landscape ? horizontal_ : vertical_)->setChecked(true);
    auto* filas = new QHBoxLayout(orientacion);
    filas->addWidget(vertical_);
    filas->addWidget(horizontal_);

    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Accept and reject just close the dialog with a result; the caller reads Pagina() after
    // Accepted and ignores it otherwise.
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* formulario = new QFormLayout;
    formulario->addRow(etiqueta, papel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formulario);
    layout->addWidget(orientacion);
    layout->addWidget(botones);
}

// Starts from a copy of the original layout and replaces the paper and the orientation, so the
// rest, such as the units, carries over from the caller's sheet.
QPageLayout TDlgHojaRptErrores::Pagina() const
{
    QPageLayout pagina = inicial_;
    pagina.setPageSize(QPageSize(QPageSize::PageSizeId(papel_->currentData().toInt())));
    pagina.setOrientation(horizontal_->isChecked() ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait);
    return pagina;
}
