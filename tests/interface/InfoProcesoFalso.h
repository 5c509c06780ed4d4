// SPDX-License-Identifier: Apache-2.0
// A progress receiver for tests: records the calls a process makes and stops the process
// after a chosen number of completed items.
#pragma once

#include "progress/InfoProceso.h"

#include <QStringList>

class TInfoProcesoFalso : public IInfoProceso {
public:
    int DetenerTras = -1;   // completions after which ContinuarProceso turns false; -1 never
    QStringList Llamadas;
    QStringList Errores;
    int Terminados = 0;

    void Inicializar(std::int32_t n, bool reset) override
    {
        Llamadas << QStringLiteral("Inicializar(%1,%2)").arg(n).arg(reset);
    }
    void MensajeDelProceso(const QString& v) override { Llamadas << QStringLiteral("Mensaje(%1)").arg(v); }
    void UltimoError(const QString& v) override { Errores << v; }
    void NombreItemActual(const QString&) override {}
    void NombreItemActual(const QString&, std::int32_t) override {}
    void EmpleadoActual(long double id, const QString& nombre) override
    {
        Llamadas << QStringLiteral("Empleado(%1,%2)").arg(double(id)).arg(nombre);
    }
    void EmpleadoActual(long double, const QString&, std::int32_t) override {}
    void ItemActualTerminado() override {}
    void EmpleadoActualTerminado() override
    {
        ++Terminados;
        Llamadas << QStringLiteral("Terminado");
    }
    void EmpleadoActualTerminado(std::int32_t) override {}
    void Finalizar() override { Llamadas << QStringLiteral("Finalizar"); }
    bool ContinuarProceso() const override { return DetenerTras < 0 || Terminados < DetenerTras; }
    void SetContinuarProceso(bool) override {}
};
