// SPDX-License-Identifier: Apache-2.0
// TDlgHojaRptErrores: the page set-up of the error report's preview where the system's own one
// cannot serve (no printer installed: the printer is a PDF file): the paper and the orientation.
// Starts from the sheet given; Pagina() is the choice once accepted. Named widgets let tests
// drive it. UI thread only.
#pragma once

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QRadioButton;

class TDlgHojaRptErrores : public QDialog {
    Q_OBJECT
public:
    explicit TDlgHojaRptErrores(const QPageLayout& pPagina, QWidget* pOwner = nullptr);

    QPageLayout Pagina() const;

private:
    QPageLayout inicial_;
    QComboBox* papel_ = nullptr;
    QRadioButton* vertical_ = nullptr;
    QRadioButton* horizontal_ = nullptr;
};
