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
// User-interface thread only.
#pragma once

#include "suite/session/Export.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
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
    QFrame* PnlStatus;
    QProgressBar* ProgressBar1;
    TZNotas* NotasZelmor;
    TPBJustOne* PBJustOne1;
    TRemoteDataSet* CdsTemporal;
    TRemoteDataSet* QryGnUempr;
    TRemoteDataSet* CdsGnEmpre;
    TRemoteConnection* DCOMCnction;
    TDataSource* DtsFrm;
    TSaveDialog* Exportar;
    TApplicationEvents* ApplicationEvents;

private:
    void CrearMarco();
    void CrearComponentes();

    QWidget* cliente_;
};
