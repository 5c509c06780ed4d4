// SPDX-License-Identifier: Apache-2.0
// TGeneradorInterfaz: the non-visual core of the accounting interface. It rebuilds and opens the
// grouped query from the movement query's filter, walks its rows, looks up the four names,
// numbers the lines per document code and streams the 19-field lines to a text file, reporting
// its progress through IInfoProceso. The selection form and the command line both run it, so
// they share one road (PrepararQryNmIbrax included). The lines stream into a file of their own
// that replaces the target when the rows are exhausted; after an error or a stop the target stays
// as it was and the lines so far are left in "<file>.incompleto", named in the error's message
// or the result; a write failure leaves the old file in place. A pipe, a character device or
// standard output ("-") get the lines as a stream. Rows with data that cannot
// be written right (unknown document type, codes beyond 16 bits, an amount that is not a finite
// number or does not fit its field) are left out and counted. Errors are the platform's
// exceptions. Does not own the data module. Called from one thread; rows are read and lines
// built on worker threads of its own (TTuberiaLineas), while the numbering, the lookups and the
// progress stay on the caller's thread.
#pragma once

#include "DNmIbrax.h"
#include "ObservadorInterfaz.h"
#include "ReglasInterfaz.h"
#include "platform/TextFileWriter.h"
#include "progress/InfoProceso.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

extern const QString SMsgGenerandoInterfaz;   // "Generando Interfaz Contable..."
extern const QString SufijoIncompleto;        // ".incompleto"
extern const QString SCondicionEmpresa;       // " AND (COD_EMPR = :P_COD_EMPR)"
extern const QString SalidaEstandar;          // "-": the lines to standard output

// Whether `archivo` gets the lines as a stream: standard output, or a name that leads to a
// pipe or a character device.
bool EsFlujo(const QString& archivo);

// The file a run writes its lines to before they replace `archivo`: beside it, or beside the
// file it names when it is a link. EInOutError when what is there is not a regular file.
QString ArchivoParcial(const QString& archivo);

// The session's company as the 16-bit value the database holds; EConvertError beyond it (a
// wrapped code would look up another company's names).
std::int16_t EmpresaDeSesion(std::int32_t codigoEmpresa);

// Sets the movement query up before it opens, for the selection form and the command line
// alike: the company condition in the first of its text's two blank lines, and the parameters
// P_FEC_INIC, P_FEC_FINA and P_COD_EMPR (16-bit). The grouped query then carries the condition.
void PrepararQryNmIbrax(TRemoteDataSet& qry, TDateTime fecInic, TDateTime fecFina,
                        std::int32_t codigoEmpresa);

struct TTotalesCodigo {
    std::int32_t Lineas = 0;
    long double Debitos = 0;    // NAT_TRAN "D"
    long double Creditos = 0;   // every other nature
};

struct TResultadoInterfaz {
    std::int32_t Lineas = 0;
    std::int32_t Omitidas = 0;       // rows left out: no document code, or data not writable
    std::int32_t ValoresConControl = 0;      // values whose control characters became blanks
    std::int32_t ValoresConTerminador = 0;   // values holding "%" (a warning)
    std::int32_t ValoresFueraDePagina = 0;   // values with characters the code page lacks
    bool Detenido = false;           // the user stopped the run: the target was not touched
    QString Parcial;                 // after a stop, the file holding the lines so far
    QString ParcialAnterior;         // a partial file of an earlier run that this run replaced
    QMap<QString, TTotalesCodigo> PorCodigo;
};

// Movements whose amount is no number (a text where the table lacks its check, NaN), by the
// key of their group (TClaveGrupo), with the amount as the database holds it.
using TImportesNoNumericos = std::unordered_map<QString, QString>;

class TGeneradorInterfaz {
public:
    TGeneradorInterfaz(TDtmNmIbrax& dtm, std::int32_t codigoEmpresa,
                       const TFormatSettings& settings = FormatSettings());

    // Closes the grouped query, sets its text around the filter of the movement query's command
    // text and its two dates, and opens it. Returns its row count; 0 means nothing to write.
    // Also looks for the range's movements whose amount is no number: their groups' sums would
    // hide them, so Generar leaves those rows out.
    int AbrirAgrupado(const QString& textoMovimientos, TDateTime fecInic, TDateTime fecFina);

    // Walks the open grouped query into the file. crearInfo makes the progress receiver once
    // the file is open; it is initialised, driven and finalised here. When the loop fails it
    // raises after keeping the lines so far in "<file>.incompleto"; after a stop they are
    // there too (Parcial).
    TResultadoInterfaz Generar(const QString& archivo, const QString& codePage,
                               const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo);

    // A watcher of the runs (not owned; null: none).
    void AsignarObservador(IObservadorInterfaz* observador) { observador_ = observador; }

private:
    void GenerarFilas(IInfoProceso& info, TTextFileWriter& salida, TResultadoInterfaz& r);

    TDtmNmIbrax& dtm_;
    std::int32_t codigoEmpresa_;
    TFormatSettings settings_;   // a copy: callers pass temporaries
    IObservadorInterfaz* observador_ = nullptr;
    TImportesNoNumericos importes_;
};
