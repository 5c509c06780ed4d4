#include "plugin/ObjetosProceso.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "suite/data/Configuration.h"
#include "suite/session/Application.h"

#include <QObject>

namespace {

// The configuration's code page for the interface file, when there is a configuration.
QString CodePageConfigurado()
{
    const QString path = TConfiguration::Locate();
    return path.isEmpty() ? QStringLiteral("windows-1252") : TConfiguration::Load(path).CodePage();
}

}  // namespace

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

TFrmFormaProcesos* CrearFrmNmIbrax(TApplication& pOwner, QObject* pDtmNmIbrax)
{
    auto* form = new TFrmNmIbrax(&pOwner, qobject_cast<TDtmNmIbrax*>(pDtmNmIbrax));
    form->CodePage = CodePageConfigurado();
    return form;
}
