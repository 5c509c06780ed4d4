// SPDX-License-Identifier: Apache-2.0
// A store of the history in memory, for tests: keeps what it is given and fails on request.
#pragma once

#include "historial/AlmacenHistorial.h"
#include "platform/Exceptions.h"

#include <algorithm>

class TAlmacenFalso : public IAlmacenHistorial {
public:
    bool Fallar = false;
    std::vector<TRegistroCorrida> Registros;   // in the order given

    QString Nombre() const override { return QStringLiteral("el almacén de prueba"); }
    void Guardar(const TRegistroCorrida& r) override
    {
        if (Fallar) throw EDatabaseError(QStringLiteral("disco lleno"));
        Registros.push_back(r);
    }
    std::vector<TRegistroCorrida> Corridas(std::optional<std::int16_t> empresa) override
    {
        if (Fallar) throw EDatabaseError(QStringLiteral("disco lleno"));
        std::vector<TRegistroCorrida> v;
        for (auto it = Registros.rbegin(); it != Registros.rend(); ++it)
            if (!empresa || it->Empresa == *empresa) v.push_back(*it);
        return v;
    }
    std::optional<TRegistroCorrida> PorSha(const QByteArray& sha) override
    {
        for (auto it = Registros.rbegin(); it != Registros.rend(); ++it)
            if (it->ShaArchivo == sha) return *it;
        return std::nullopt;
    }
};
