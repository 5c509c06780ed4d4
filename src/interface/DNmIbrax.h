// SPDX-License-Identifier: Apache-2.0
// TDtmNmIbrax: the data module of the accounting interface. It owns the remote datasets that show
// the movements of a date range and feed the generator: the movement query, the grouped query
// and four name lookups, with their command texts, parameters and persistent fields. It holds
// no logic beyond keeping the selection form's record-count caption up to date. The data source
// DtsNmIbrax, which the form's grid shows, connects the movement query. Datasets and the data
// source are owned by the module (QObject children); their remote server is bound later by
// SetConexion.
// One thread.
#pragma once

#include "suite/data/DataSource.h"
#include "suite/data/RemoteDataSet.h"

#include <QObject>
#include <QString>

#include <functional>

class TDtmNmIbrax : public QObject {
    Q_OBJECT
public:
    explicit TDtmNmIbrax(QObject* owner = nullptr);

    // Binds every dataset to the selection form's connection (DCOMCnction).
    void SetConexion(TRemoteConnection* conexion);

    TRemoteDataSet* QryNmIbrax;
    TRemoteDataSet* QryNmConce;
    TRemoteDataSet* QryNmIbraxAgru;
    TDataSource* DtsNmIbrax;   // QryNmIbrax, for the selection form's grid
    TRemoteDataSet* QryNmNcipr;
    TRemoteDataSet* QryGnCcost;
    TRemoteDataSet* QryNmTnomi;

    // Where the count caption goes: the selection form's LblNroRegistro. Unset: nowhere.
    std::function<void(const QString&)> MostrarNroRegistros;

    void QryNmIbraxAfterOpen(TDataSet* dataSet);
    void QryNmIbraxAfterClose(TDataSet* dataSet);
};
