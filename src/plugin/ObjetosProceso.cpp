#include "plugin/ObjetosProceso.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "suite/data/Configuration.h"
#include "suite/session/Application.h"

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
    // The library's operations are static for now; its module object carries the name the
    // suite's processes look for, and will hold the log session's components.
    auto* module = new QObject;
    module->setObjectName(QStringLiteral("DtmGnLibre"));
    pOwner.InsertComponent(module);
    return module;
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
    auto* form = new TFrmNmIbrax(&pOwner, qobject_cast<TDtmNmIbrax*>(pDtmNmIbrax));
    form->CodePage = pAjustes.CodePage;
    return form;
}
