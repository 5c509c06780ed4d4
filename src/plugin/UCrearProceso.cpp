// SPDX-License-Identifier: Apache-2.0
#include "plugin/UCrearProceso.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "plugin/ObjetosProceso.h"
#include "plugin/SepararParametros.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/FrmFormaProcesos.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include <algorithm>

const char16_t SServerGUID[] = u"{6B1E4C7A-93D2-4F05-A8B1-2C7E9D40F613}";
const char16_t SServerName[] = u"ZNmIbrax.ZNmIbraxDmr";
const char16_t SServerGUIDNet[] = u"{D3A59F21-7C48-4E6B-B0D9-5E12A8C7F394}";
const char16_t SServerNameNet[] = u"ZNmIbraxBD.ZNmIbrax";
const char16_t SPublicKeyToken[] = u"4d19c0a8b3f2e657";

namespace {

// Module state. Guarded pointers: the host may delete its frame, and the embedded form with
// it, before it unloads; a released object then reads as absent instead of dangling.
QPointer<QObject> DtmGnLibre;
QPointer<QObject> DtmNmIbrax;
QPointer<TFrmFormaProcesos> FrmNmIbrax;
QPointer<TFrmFormaProcesos> FormaRedimensionar;   // the form the resizing entries use
// What a failed load left with the application besides the three references (objects that a
// constructor gave to the application before something after it raised): the unload releases
// them too, while the module's code is still mapped.
QList<QPointer<QObject>> OtrosObjetos;

void GuardarSesion(const TArgumentosCarga& a)
{
    gHandleTareas = a.pHandleTareas;
    gStParSrv = a.pStParSrv;
    gStParUsu = a.pStParUsu;
    gStParPas = a.pStParPas;
    gStParEmp = a.pStParEmp;
    gStParHpv = a.pStParHpv;
    gStAliasCnx = a.pStAliasCnx;
    if (!Trim(gStParHpv).isEmpty())
        SepararParametros();
    gStProtocolo = a.pStProtocolo;
    gStServerGUID = QString::fromUtf16(SServerGUID);
    gStServerName = QString::fromUtf16(SServerName);
    gStServerGUIDNet = QString::fromUtf16(SServerGUIDNet);
    gStServerNameNet = QString::fromUtf16(SServerNameNet);
    gStPublicKeyToken = QString::fromUtf16(SPublicKeyToken);
    // The host sends "version;date"; a missing field is empty.
    gStVersionCliente = a.pStVersionFecha.section(QLatin1Char(';'), 0, 0);
    gStFechaCliente = a.pStVersionFecha.section(QLatin1Char(';'), 1, 1);
}

void CrearTresObjetos(const TAjustesProceso& ajustes)
{
    DtmGnLibre = CrearDtmGnLibre(Application);
    DtmNmIbrax = CrearDtmNmIbrax(Application);
    FrmNmIbrax = CrearFrmNmIbrax(Application, DtmNmIbrax, ajustes);
    FormaRedimensionar = FrmNmIbrax;
}

bool Referenciado(const QObject* objeto)
{
    return objeto == DtmGnLibre || objeto == DtmNmIbrax || objeto == FrmNmIbrax;
}

void CrearObjetos()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception(QStringLiteral(
            "No se puede crear la forma del proceso: el programa anfitrión no tiene ventanas."));
    // Settings first: a configuration that cannot be read fails the load before any object
    // exists.
    const TAjustesProceso ajustes = LeerAjustesProceso();
    const QList<QObject*> antes = Application.Components();
    try {
        CrearTresObjetos(ajustes);
    } catch (...) {
        for (QObject* objeto : Application.Components())
            if (!antes.contains(objeto) && !Referenciado(objeto))
                OtrosObjetos.append(objeto);
        throw;
    }
}

template <class T>
void Liberar(QPointer<T>& referencia)
{
    T* objeto = referencia.data();
    referencia.clear();
    // Deleted now, not later: the host unloads the module's code right after this call.
    delete objeto;
}

} // namespace

uintptr_t CargarProceso(const TArgumentosCarga& pArgumentos)
{
    DescargarProceso();
    GuardarSesion(pArgumentos);
    CrearObjetos();
    return static_cast<uintptr_t>(FrmNmIbrax->winId());
}

void DescargarProceso()
{
    // The log connection a process handed to InicLog belongs to an object freed before the
    // library module: its pending rows are written while it is alive.
    AplicarLogPendiente(DtmGnLibre);
    FormaRedimensionar.clear();
    if (FrmNmIbrax)
        FrmNmIbrax->close();
    Liberar(FrmNmIbrax);
    while (!OtrosObjetos.isEmpty()) {
        QPointer<QObject> otro = OtrosObjetos.takeLast();
        Liberar(otro);
    }
    Liberar(DtmNmIbrax);
    Liberar(DtmGnLibre);
}

bool ProcesoCargado()
{
    return FrmNmIbrax || DtmNmIbrax || DtmGnLibre
           || std::any_of(OtrosObjetos.cbegin(), OtrosObjetos.cend(),
                          [](const QPointer<QObject>& o) { return !o.isNull(); });
}

TFrmFormaProcesos* FormaProceso()
{
    return FormaRedimensionar;
}

void CambiarAlturaProceso(int32_t pInAlto)
{
    if (FormaRedimensionar)
        FormaRedimensionar->CambiarAltura(pInAlto);
}

void CambiarTamanoProceso(int32_t pInAncho, int32_t pInAlto)
{
    if (FormaRedimensionar)
        FormaRedimensionar->CambiarTamano(pInAncho, pInAlto);
}

void CambiarTamanoProceso(const QString& pStAncho, const QString& pStAlto)
{
    const int ancho = StrToInt(pStAncho);
    const int alto = StrToInt(pStAlto);
    CambiarTamanoProceso(ancho, alto);
}
