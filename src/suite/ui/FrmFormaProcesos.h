// SPDX-License-Identifier: Apache-2.0
// TFrmFormaProcesos: the process-form base, the frame of every process window of the suite. It
// builds the inherited components, each with its object name (panels PnlFrmPrncpal, Panel2,
// PnlOkCancel, Panel3, PnlStatus, PnlMenu, PnlZelmoR; scroll box ScBFrm whose Cliente() holds
// the derived form's controls at fixed positions; GridPanel1; ZRDBQbe1 and BitBtnAcepta inside
// PnlOkCancel; ProgressBar1; NotasZelmor; ImgZelmoR; MnMnuPrincipal; PBJustOne1; the remote
// datasets CdsTemporal, QryGnUempr, CdsGnEmpre; DCOMCnction; DtsFrm; Exportar;
// ApplicationEvents). Derived forms call FormCreate once they are built (the platform's OnCreate);
// it connects DCOMCnction to the session's application server and raises EDatabaseError when
// the server cannot be reached. Given a TApplication as owner the form is owned by it (a window
// cannot be its QObject child); given a widget, the form is that widget's child.
// Layout: the form's font has a text height of 14 pixels at 96 dpi and every pixel of the
// descriptions goes through Px(), scaled by the screen's logical dpi. The derived form gives the
// client area its design size (DisenarCliente) and anchors its controls (Anclar); a larger
// window stretches the anchored controls, a smaller one scrolls the box. The top band shows the
// form's title (NotasZelmor) beside the logo; the menu shows only when it has entries. The
// status band (PnlStatus) says what the form is doing (MostrarEstado); during a long wait
// (IniciarEspera) it shows a busy bar and a stop button that asks the running statements to stop
// (Interrupcion). SetEnProceso disables the form's own controls during a run and enables them
// after; windows the form owns (the progress window) stay live. Closing the form's window (the
// host's, when embedded) during a run asks SMsgProcesoEnCurso first: "no" keeps the window and
// the run, "yes" stops the run (DetenerProceso) and closes the window once the run is over and
// no message box is open.
// User-interface thread only.
#pragma once

#include "suite/session/Export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
class TAnclaje;
class TApplicationEvents;
class TDataSource;
class TPBJustOne;
class TRemoteConnection;
class TRemoteDataSet;
class TSaveDialog;
class TZNotas;
class TZRDBQbe;

class ZSUITE_EXPORT TFrmFormaProcesos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFormaProcesos(QObject* owner = nullptr);
    ~TFrmFormaProcesos() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Connects DCOMCnction to the application server of the session globals (protocol,
    // alias, server, user, password), with the server ids of the form description or, when
    // those are empty, of the session; binds the base's remote datasets to it.
    virtual void FormCreate(QObject* Sender);

    // Resizing asked for by the host: the height; the width and the height.
    void CambiarAltura(int pInAlto);
    void CambiarTamano(int pInAncho, int pInAlto);

    // The area of the scroll box where derived forms put their controls.
    QWidget* Cliente() const { return cliente_; }

    // Pixels of the descriptions (96 dpi) on this screen.
    int Px(int pixeles) const;
    QRect Px(int x, int y, int ancho, int alto) const;
    double FactorEscala() const { return factor_; }

    // The client area's design size in description pixels: its minimum, from which the
    // anchors count. Sizes the form so that the whole design shows.
    void DisenarCliente(QSize diseno);
    // Anchors a control of the client area; DisenarCliente first.
    void Anclar(QWidget* control, Qt::Edges bordes);

    // The status band's text (empty: nothing to say).
    void MostrarEstado(const QString& texto);
    QString Estado() const;
    // A wait of unknown length: the text, a busy bar and the stop button; TerminarEspera ends it.
    // Both withdraw any stop request, so that a stop only reaches the statements of its wait.
    void IniciarEspera(const QString& texto);
    void TerminarEspera();

    // Disables the form's controls (client area, commands, menu) during a run; false enables.
    void SetEnProceso(bool enProceso);
    bool EnProceso() const { return enProceso_; }
    // Asks the running process to stop: the wait's statements (as the stop button does); a
    // derived form also stops what it runs itself.
    virtual void DetenerProceso();
    // A close asked for during the run, to be done when it ends.
    bool CierrePendiente() const { return cierrePendiente_; }

    // Inherited components, by their names.
    QFrame* PnlFrmPrncpal;
    QFrame* Panel3;
    QFrame* PnlMenu;
    QMenuBar* MnMnuPrincipal;
    QFrame* PnlZelmoR;
    QLabel* ImgZelmoR;
    QFrame* Panel2;
    QScrollArea* ScBFrm;
    QWidget* GridPanel1;
    QFrame* PnlOkCancel;
    TZRDBQbe* ZRDBQbe1;
    QPushButton* BitBtnAcepta;
    QLabel* LblTitulo;         // the form's title, beside the logo
    QFrame* PnlStatus;
    QLabel* LblEstado;
    QProgressBar* ProgressBar1;
    QPushButton* BtnDetener;
    TZNotas* NotasZelmor;
    TPBJustOne* PBJustOne1;
    TRemoteDataSet* CdsTemporal;
    TRemoteDataSet* QryGnUempr;
    TRemoteDataSet* CdsGnEmpre;
    TRemoteConnection* DCOMCnction;
    TDataSource* DtsFrm;
    TSaveDialog* Exportar;
    TApplicationEvents* ApplicationEvents;

    // The stop button's text while a stop is pending.
    static const QString SMsgDeteniendo;   // "Deteniendo..."
    // "Hay un proceso en curso. ¿Desea detenerlo y salir?"
    static const QString SMsgProcesoEnCurso;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CrearMarco();
    void CrearBandaSuperior(QWidget* padre);
    void CrearBandaEstado(QWidget* padre);
    void CrearComponentes();
    void Detener();
    void VigilarCierre();
    void CerrarSiPendiente();

    double factor_;
    QWidget* cliente_;
    TAnclaje* anclaje_ = nullptr;
    bool enProceso_ = false;
    bool enEspera_ = false;
    bool cierrePendiente_ = false;
    QPointer<QWidget> ventanaVigilada_;
};
