// SPDX-License-Identifier: Apache-2.0
// What every test of the selection form stands on: a temporary folder with the fixture database
// behind the session (TSesionPrueba, through `envolver` when given), the message boxes recorded
// in `mensajes`, the file dialogs answered by `dialogo`, the form's preferences in a file of
// the folder (never the user's). A fixture derives from it and calls
// CrearForma in its SetUp, after whatever must exist before the form (the library module).
// Members go in reverse: the form first, the session last.
#pragma once

#include "BaseFixture.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "library/UGnLibre.h"
#include "platform/SysUtils.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

class TFormaPrueba {
protected:
    explicit TFormaPrueba(TSesionPrueba::TEnvoltura envolver = {})
        : sesion{dir, dialogo, std::move(envolver)}
    {
        qputenv("ZELMOR_PREFERENCIAS", QFile::encodeName(dir.filePath(QStringLiteral("preferencias.ini"))));
    }

    void CrearForma()
    {
        dtm = std::make_unique<TDtmNmIbrax>();
        form = std::make_unique<TFrmNmIbrax>(nullptr, dtm.get());
    }

    // January 2026 in the date boxes.
    void FechasDeEnero()
    {
        form->EdtFecInic->setText(DateToStr(EncodeDate(2026, 1, 1)));
        form->EdtFecFina->setText(DateToStr(EncodeDate(2026, 1, 31)));
    }

    QTemporaryDir dir;
    std::shared_ptr<TRecordingMessageBox> mensajes = std::make_shared<TRecordingMessageBox>();
    TMessageBoxScope scope{mensajes};
    std::shared_ptr<TScriptedFileDialog> dialogo = std::make_shared<TScriptedFileDialog>();
    TSesionPrueba sesion;
    std::unique_ptr<TDtmGnLibre> libre;   // made by the fixtures that need the library module
    std::unique_ptr<TDtmNmIbrax> dtm;
    std::unique_ptr<TFrmNmIbrax> form;
};
