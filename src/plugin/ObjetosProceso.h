// The plug-in's three top objects and how the load entry makes them: the library data module
// `DtmGnLibre`, the movement data module `DtmNmIbrax` and the selection form `FrmNmIbrax`, each
// owned by the application object. Creation raises what the objects raise (the form's creation
// connects to the application server); a failed creation leaves nothing half-made behind.
#pragma once

class QObject;
class TApplication;
class TFrmFormaProcesos;

QObject* CrearDtmGnLibre(TApplication& pOwner);
QObject* CrearDtmNmIbrax(TApplication& pOwner);
// The form's creation runs its FormCreate, which binds the movement data module's datasets
// to the form's DCOM connection.
TFrmFormaProcesos* CrearFrmNmIbrax(TApplication& pOwner, QObject* pDtmNmIbrax);
