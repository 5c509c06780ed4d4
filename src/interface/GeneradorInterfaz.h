// TGeneradorInterfaz: the non-visual core of the accounting interface. It rebuilds and opens the
// grouped query from the movement query's filter, walks its rows, looks up the four names,
// numbers the lines per document code and streams the 19-field lines to a text file, reporting
// its progress through IInfoProceso. The selection form and the command line both run it, so
// they share one road. The file goes to a temporary file beside the target and replaces it at
// the end, also after a stop or an error (with the lines so far); a write failure leaves the old
// file in place. Errors are the platform's exceptions. Does not own the data module. One thread.
#pragma once

#include "DNmIbrax.h"
#include "ReglasInterfaz.h"
#include "platform/TextFileWriter.h"
#include "progress/InfoProceso.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

extern const QString SMsgGenerandoInterfaz;   // "Generando Interfaz Contable..."

struct TTotalesCodigo {
    std::int32_t Lineas = 0;
    long double Debitos = 0;    // NAT_TRAN "D"
    long double Creditos = 0;   // every other nature
};

struct TResultadoInterfaz {
    std::int32_t Lineas = 0;
    std::int32_t Omitidas = 0;       // rows whose TIP_CONT has no document code
    bool Detenido = false;           // the user stopped the run
    QMap<QString, TTotalesCodigo> PorCodigo;
};

class TGeneradorInterfaz {
public:
    TGeneradorInterfaz(TDtmNmIbrax& dtm, std::int32_t codigoEmpresa,
                       const TFormatSettings& settings = FormatSettings());

    // Closes the grouped query, sets its text around the filter of the movement query's command
    // text and its two dates, and opens it. Returns its row count; 0 means nothing to write.
    int AbrirAgrupado(const QString& textoMovimientos, TDateTime fecInic, TDateTime fecFina);

    // Walks the open grouped query into the file. crearInfo makes the progress receiver once
    // the file is open; it is initialised, driven and finalised here. Raises after the file has
    // been put in place with the lines so far when the loop failed.
    TResultadoInterfaz Generar(const QString& archivo, const QString& codePage,
                               const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo);

private:
    QString Nombre(TRemoteDataSet* qry, const char* parametro, int codigo, const char* campo,
                   QHash<int, QString>& cache);
    void GenerarFilas(IInfoProceso& info, TTextFileWriter& salida, TResultadoInterfaz& r);

    TDtmNmIbrax& dtm_;
    std::int32_t codigoEmpresa_;
    TFormatSettings settings_;   // a copy: callers pass temporaries
};
