// SPDX-License-Identifier: Apache-2.0
// TFrmPreviaRptErrores: the preview window of the error report. It shows the prepared report
// page by page (each page drawn when shown; nothing can be edited), opens at zoom 1 and offers
// printing (the default printer, through the print dialog), page set-up, export to PDF, zoom
// (steps, page width, whole page), page navigation and a search for a text. The sheet chosen in
// the page set-up (or the print dialog) lays the report out again: the pages shown, printed and
// exported are the same, on that paper and in that orientation. It opens within
// the screen's available area, whatever the screen and its dpi, wide enough for the sheet where
// the screen allows (and widens for a wider sheet chosen later). Owns its renderer; the datasets
// the renderer reads must stay open while the window lives. Its buttons run through the suite's event guard, so a
// failure shows as a message box. Named widgets let tests drive it. UI thread only.
#pragma once

#include "library/report/RenderRptErrores.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QComboBox;
class QPageLayout;

class TFrmPreviaRptErrores : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPreviaRptErrores(TDatosRptErrores pDatos, QWidget* pOwner = nullptr);
    ~TFrmPreviaRptErrores() override;

    int Paginas() const { return reporte_->Paginas(); }
    int PaginaActual() const { return pagina_; }  // 0-based
    double Zoom() const { return zoom_; }

    void IrAPagina(int pPagina);
    void AsignarZoom(double pZoom);  // 1 = the paper's size on a 96-dpi screen; 0.5 to 3
    // The zoom that shows the page's width, or the whole page, in the window; it follows the
    // window's size until another zoom is chosen.
    enum class TAjuste { Ninguno, Ancho, Pagina };
    void Ajustar(TAjuste pAjuste);
    TAjuste Ajuste() const { return ajuste_; }
    // Shows the next page, from the one after the current, whose text holds pStTexto (without
    // case), going round to the first, and marks the text on screen; false when no page holds
    // it.
    bool Buscar(const QString& pStTexto);
    void ExportarPdf(const QString& pStArchivo);
    // Prints on the printer's sheet, laying the report out for it first when it changed.
    void ImprimirEn(QPrinter& pImpresora);
    // Lays the report out on the sheet (paper and orientation) and shows it, on the page that
    // as far into the report as the page shown before.
    void AsignarPagina(const QPageLayout& pPagina);

    // The page as it is on screen, for tests and screenshots.
    QImage ImagenPagina(int pPagina, double pZoom) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CrearControles();
    void AjustarAPantalla();
    int AnchoParaLaHoja() const;
    void Ensanchar();
    double ZoomDeAjuste() const;
    void Mostrar();
    void Imprimir();
    void ConfigurarPagina();
    void Exportar();
    void BuscarSiguiente();
    void PasoDeZoom(int pSentido);  // +1 the next entry of the zoom list, -1 the previous

    std::unique_ptr<TRenderRptErrores> reporte_;
    std::unique_ptr<QPrinter> impresora_;
    int pagina_ = 0;
    double zoom_ = 1;
    TAjuste ajuste_ = TAjuste::Ninguno;
    QScrollArea* area_ = nullptr;
    QLabel* hoja_ = nullptr;
    QSpinBox* numero_ = nullptr;
    QLabel* total_ = nullptr;
    QComboBox* zoomCombo_ = nullptr;
    QLineEdit* buscar_ = nullptr;
    QLabel* estado_ = nullptr;
};
