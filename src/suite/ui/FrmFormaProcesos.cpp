#include "suite/ui/FrmFormaProcesos.h"

#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/data/DataSource.h"
#include "suite/ui/FormComponents.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ZNotas.h"
#include "suite/ui/ZRDBQbe.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QWidget* ParentWidget(QObject* owner)
{
    return owner && owner->isWidgetType() ? static_cast<QWidget*>(owner) : nullptr;
}

template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QFrame* Panel(QWidget* parent, const char* name)
{
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

QPixmap Logo(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(0, 51, 102));
    gradient.setColorAt(1, QColor(0, 102, 153));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size.height() / 2);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("ZelmoR"));
    return pixmap;
}

} // namespace

TFrmFormaProcesos::TFrmFormaProcesos(QObject* owner) : QWidget(ParentWidget(owner))
{
    if (auto* application = qobject_cast<TApplication*>(owner))
        application->InsertComponent(this);
    CrearMarco();
    CrearComponentes();
    resize(747, 360);
}

TFrmFormaProcesos::~TFrmFormaProcesos() = default;

void TFrmFormaProcesos::CrearMarco()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PnlFrmPrncpal = Panel(this, "PnlFrmPrncpal");
    outer->addWidget(PnlFrmPrncpal);
    auto* main = new QVBoxLayout(PnlFrmPrncpal);
    main->setContentsMargins(1, 1, 1, 1);
    main->setSpacing(1);

    // Top band: the menu on the left, the logo on the right.
    Panel3 = Panel(PnlFrmPrncpal, "Panel3");
    auto* top = new QHBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 0);
    PnlMenu = Panel(Panel3, "PnlMenu");
    auto* menuLayout = new QVBoxLayout(PnlMenu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    MnMnuPrincipal = Named(new QMenuBar(PnlMenu), "MnMnuPrincipal");
    menuLayout->addWidget(MnMnuPrincipal);
    menuLayout->addStretch();
    PnlZelmoR = Panel(Panel3, "PnlZelmoR");
    auto* logoLayout = new QVBoxLayout(PnlZelmoR);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    ImgZelmoR = Named(new QLabel(PnlZelmoR), "ImgZelmoR");
    ImgZelmoR->setPixmap(Logo(QSize(181, 57)));
    ImgZelmoR->setFixedSize(181, 57);
    logoLayout->addWidget(ImgZelmoR);
    top->addWidget(PnlMenu, 1);
    top->addWidget(PnlZelmoR);
    main->addWidget(Panel3);

    // Body: the derived form's controls in the scroll box, the commands below.
    Panel2 = Panel(PnlFrmPrncpal, "Panel2");
    auto* body = new QVBoxLayout(Panel2);
    body->setContentsMargins(2, 2, 2, 2);
    ScBFrm = Named(new QScrollArea(Panel2), "ScBFrm");
    ScBFrm->setFrameShape(QFrame::NoFrame);
    ScBFrm->setWidgetResizable(true);
    cliente_ = Named(new QWidget, "ScBFrmCliente");
    ScBFrm->setWidget(cliente_);
    body->addWidget(ScBFrm, 1);

    GridPanel1 = Named(new QWidget(Panel2), "GridPanel1");
    auto* grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    PnlOkCancel = Panel(GridPanel1, "PnlOkCancel");
    PnlOkCancel->setFixedSize(310, 50);
    ZRDBQbe1 = Named(new TZRDBQbe(PnlOkCancel), "ZRDBQbe1");
    ZRDBQbe1->setGeometry(124, 9, 180, 31);
    BitBtnAcepta = Named(new QPushButton(PnlOkCancel), "BitBtnAcepta");
    BitBtnAcepta->setText(QStringLiteral("&Aceptar"));
    BitBtnAcepta->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtnAcepta->setGeometry(29, 9, 90, 31);
    grid->addWidget(PnlOkCancel, 0, 0, Qt::AlignHCenter);
    body->addWidget(GridPanel1);
    main->addWidget(Panel2, 1);

    PnlStatus = Panel(PnlFrmPrncpal, "PnlStatus");
    auto* status = new QHBoxLayout(PnlStatus);
    status->setContentsMargins(2, 2, 2, 2);
    ProgressBar1 = Named(new QProgressBar(PnlStatus), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(16);
    status->addWidget(ProgressBar1);
    main->addWidget(PnlStatus);
}

void TFrmFormaProcesos::CrearComponentes()
{
    NotasZelmor = Named(new TZNotas(this), "NotasZelmor");
    PBJustOne1 = Named(new TPBJustOne(this), "PBJustOne1");
    DCOMCnction = Named(new TRemoteConnection(this), "DCOMCnction");
    CdsTemporal = Named(new TRemoteDataSet(this), "CdsTemporal");
    QryGnUempr = Named(new TRemoteDataSet(this), "QryGnUempr");
    CdsGnEmpre = Named(new TRemoteDataSet(this), "CdsGnEmpre");
    DtsFrm = Named(new TDataSource(this), "DtsFrm");
    Exportar = Named(new TSaveDialog(this), "Exportar");
    ApplicationEvents = Named(new TApplicationEvents(this), "ApplicationEvents");
}

void TFrmFormaProcesos::FormCreate(QObject* /*Sender*/)
{
    if (DCOMCnction->ServerGUID.isEmpty())
        DCOMCnction->ServerGUID = gStServerGUID;
    if (DCOMCnction->ServerName.isEmpty())
        DCOMCnction->ServerName = gStServerName;
    TServerSession session;
    session.Protocolo = gStProtocolo;
    session.AliasCnx = gStAliasCnx;
    session.Servidor = gStParSrv;
    session.Usuario = gStParUsu;
    session.Password = gStParPas;
    DCOMCnction->SetSession(session);
    for (TRemoteDataSet* dataSet : {CdsTemporal, QryGnUempr, CdsGnEmpre})
        dataSet->SetRemoteServer(DCOMCnction);
    DCOMCnction->Open();
}

void TFrmFormaProcesos::CambiarAltura(int pInAlto)
{
    resize(width(), pInAlto);
}

void TFrmFormaProcesos::CambiarTamano(int pInAncho, int pInAlto)
{
    resize(pInAncho, pInAlto);
}
