// SPDX-License-Identifier: Apache-2.0
#include "plugin/ObjetosProceso.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "library/UGnLibre.h"
#include "platform/Exceptions.h"
#include "suite/data/Configuration.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"

#include <QObject>

TAjustesProceso LeerAjustesProceso()
{
    TAjustesProceso ajustes;
    const QString path = TConfiguration::Locate();
    if (!path.isEmpty())
        ajustes.CodePage = TConfiguration::Load(path).CodePage();
    return ajustes;
}

QObject* CrearDtmGnLibre(TApplication& pOwner)
{
    auto* module = new TDtmGnLibre;
    // Inserted before it is configured: if the configuration raises below, CrearObjetos finds the
    // module among the application's components and keeps it for the next unload.
    pOwner.InsertComponent(module);
    // Its connection and texts file come from the configuration, when there is one.
    const QString path = TConfiguration::Locate();
    // Relies on GuardarSesion having stored gStParPas earlier in the load.
    if (!path.isEmpty())
        module->AsignarConfiguracion(TConfiguration::Load(path), gStParPas);
    return module;
}

void AplicarLogPendiente(QObject* pDtmGnLibre)
{
    auto* libre = qobject_cast<TDtmGnLibre*>(pDtmGnLibre);
    // Null as well when no library module exists, so an unload without a load ends here.
    if (!libre)
        return;
    try {
        libre->AplicarLogCache();
    } catch (const Exception&) {
        // The library's destructor tells on standard error what could not be written.
    }
}

QObject* CrearDtmNmIbrax(TApplication& pOwner)
{
    auto* module = new TDtmNmIbrax;
    pOwner.InsertComponent(module);
    return module;
}

TFrmFormaProcesos* CrearFrmNmIbrax(TApplication& pOwner, QObject* pDtmNmIbrax,
                                   const TAjustesProceso& pAjustes)
{
    // The application goes in as the constructor's owner argument, so no InsertComponent follows
    // as for the two data modules.
    auto* form = new TFrmNmIbrax(&pOwner, qobject_cast<TDtmNmIbrax*>(pDtmNmIbrax));
    // Set after the constructor, so FormCreate has already run and cannot depend on the configured
    // value.
    form->CodePage = pAjustes.CodePage;
    return form;
}
