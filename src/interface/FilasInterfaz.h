// SPDX-License-Identifier: Apache-2.0
// TFilasInterfaz: what one run of the generator does with each grouped row, as the three stages
// of the line pipeline (TTuberiaLineas): reading and checking a row (any worker thread), its
// numbering, name lookups, totals and progress (the caller's thread, in order), and building its
// line as bytes of the file's code page (any worker thread, with a builder per worker). Holds the
// run's name caches, line counters and cleaning counts; reads the data module's grouped query,
// which must stay open and unchanged while the stages run, and looks names up through its
// queries on the caller's thread only. Lookup and conversion errors are the platform's
// exceptions; a stop request reaching a lookup stops the run before that row.
#pragma once

#include "DNmIbrax.h"
#include "GeneradorInterfaz.h"
#include "ReglasInterfaz.h"
#include "TuberiaLineas.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

// The grouping columns of a row as one text: a grouped row and the movements it sums give the
// same. The fields are found once; reading is safe on several threads while the dataset stays
// open and unchanged.
class TClaveGrupo {
public:
    explicit TClaveGrupo(const TDataSet& q);
    QString De(int fila) const;

private:
    std::vector<const TField*> textos_;
    const TField* fecha_;
};

class TFilasInterfaz {
public:
    // `importes` (may be empty) must outlive the object.
    TFilasInterfaz(TDtmNmIbrax& dtm, std::int32_t codigoEmpresa, const TFormatSettings& settings,
                   TTextFileWriter::CodePage pagina, int trabajadores,
                   const TImportesNoNumericos& importes);
    ~TFilasInterfaz();

    // The stages for one run reporting to `info` and counting into `r`; valid while this
    // object, `info` and `r` live.
    TTuberiaLineas::TEtapas Etapas(IInfoProceso& info, TResultadoInterfaz& r);
    // The cleaning counts of the rows numbered so far, into `r`.
    void Conteos(TResultadoInterfaz& r) const;
    // The grouped query shows its next block of rows: the first lookup it needs anticipates
    // again, for the codes of this block not looked up yet.
    void BloqueNuevo() { anticipados_ = false; }
    // Told of every numbered line (not owned; null: nobody).
    IObservadorInterfaz* Observador = nullptr;

private:
    struct TCampos;
    struct TNombreLimpio {
        QString Texto;
        interfaz::TLimpieza Limpieza;   // what cleaning the name found
        QByteArray Bytes;               // the text's in the file's page, when EnBytes
        bool EnBytes = false;           // interfaz::NombreEnBytes
    };
    // Entries stay put as names are added: the lines view them while later ones are looked up.
    using TNombres = std::deque<TNombreLimpio>;

    void Leer(int fila, TLineaPendiente& l) const;
    TTuberiaLineas::TDestino Numerar(TLineaPendiente& l, IInfoProceso& info, TResultadoInterfaz& r);
    void Construir(TLineaPendiente& l, int trabajador, QByteArray& bytes);
    // The names of a row to be written into its slot; false when a stop request reached a lookup.
    bool PonerNombres(TLineaPendiente& l);
    // A name looked up and cleaned, once per code: PonerNombres keeps it in atajos_.
    const TNombreLimpio& Nombre(int tipo, std::int16_t codigo);
    // Over a connection that sends several opens in one round trip (the network, PostgreSQL),
    // the lookups of every code the block's rows hold and no lookup has had yet, asked together
    // before the first is needed.
    void AnticiparNombres();
    bool anticipados_ = false;

    TDtmNmIbrax& dtm_;
    std::int32_t codigoEmpresa_;
    const TFormatSettings& settings_;
    TTextFileWriter::CodePage pagina_;
    std::unique_ptr<const TCampos> campos_;
    const TImportesNoNumericos& importes_;
    std::unique_ptr<const TClaveGrupo> clave_;   // only when some amount is no number
    std::vector<interfaz::TConstructorLinea> constructores_;   // one per worker
    interfaz::TContadorLineas contador_;
    interfaz::TLimpieza limpieza_;
    TNombres nombres_[4];   // concepts, processes, cost centres, payroll types
    // Each type's names by code, looked up once each.
    std::vector<const TNombreLimpio*> atajos_;
    // Each code's totals and last line number, by ClaveCodigo (QMap's values and the counter's
    // stay put).
    struct TPorCodigo {
        TTotalesCodigo* Totales;
        std::int32_t* Ultimo;
    };
    std::unordered_map<std::uint64_t, TPorCodigo> porCodigo_;
    TPorCodigo& DelCodigo(const TLineaPendiente& l, TResultadoInterfaz& r);
};
