// SPDX-License-Identifier: Apache-2.0
// The export history of the accounting interface: which runs wrote which file, and whether the
// payroll still matches a file. THistorial holds the stores a program uses (the per-user file
// always, the suite's table when [Zelmor] Historial=base), TCorridaHistorial records one run as
// the generator's observer (and writes its manifest with the file when [Zelmor] Manifiesto=si),
// and Verificar computes the fingerprint of a recorded run's range again from the database.
// A store that fails never fails a run: its error comes back as a warning. UI-free; one thread
// (the fingerprint is computed on worker threads of its own).
#pragma once

#include "AlmacenHistorial.h"
#include "HuellaGrupos.h"
#include "RegistroCorrida.h"

#include "interface/GeneradorInterfaz.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDirectDatabase;
class TDtmGnLibre;
class TDtmNmIbrax;
class TSha256;

struct TAjustesHistorial {
    bool EnBase = false;       // [Zelmor] Historial=base
    bool Manifiesto = false;   // [Zelmor] Manifiesto=si
};

// The keys of the configuration file `archivoIni`; an empty name or a missing key: off. A value
// that is neither is refused (EInOutError with the key), as a typing error would otherwise turn
// the shared history off without a word.
TAjustesHistorial LeerAjustesHistorial(const QString& archivoIni);

class THistorial {
public:
    THistorial() = default;
    // The per-user store and, when asked, the table of the suite's database on `base` (the
    // library's connection). A store that cannot be opened is left out with a warning.
    static THistorial Abrir(const TAjustesHistorial& ajustes, TDirectDatabase* base);
    // For the plug-in's window: the settings of the configuration file the suite finds, the
    // suite's table on the library module's connection (null: none).
    static THistorial DeLaSesion(TDtmGnLibre* libre);

    void Agregar(std::unique_ptr<IAlmacenHistorial> almacen);
    bool Vacio() const { return almacenes_.empty(); }

    // Into every store; the warnings of those that failed.
    QStringList Guardar(const TRegistroCorrida& r);
    // From the shared store when there is one (it holds every user's runs), else the user's.
    std::vector<TRegistroCorrida> Corridas(std::optional<std::int16_t> empresa);
    // The run that wrote a file of this SHA-256, from any store, and the store's name.
    std::optional<std::pair<TRegistroCorrida, QString>> PorSha(const QByteArray& sha);
    // The done runs of the company whose range overlaps [desde, hasta], newest first.
    std::vector<TRegistroCorrida> Solapadas(std::int16_t empresa, TDateTime desde, TDateTime hasta);

    QStringList Avisos;   // stores left out when opening, errors while reading
    TAjustesHistorial Ajustes;

private:
    std::vector<std::unique_ptr<IAlmacenHistorial>> almacenes_;
};

// The run's fixed part, before it starts: a new id, the user (the session's, else the
// system's), the machine, the program version and the start time.
TRegistroCorrida NuevoRegistro(std::int16_t empresa, TDateTime desde, TDateTime hasta,
                               const QString& codePage, const QString& archivo,
                               const QString& usuario = {});

// The text of a warning before a run whose range overlaps recorded ones (empty when none):
// the most recent ones first, at most SolapadasMostradas of them and how many more there are,
// so a month exported again and again still gives a message that fits a window.
inline constexpr int SolapadasMostradas = 10;
QString TextoSolapadas(const std::vector<TRegistroCorrida>& solapadas);

class TCorridaHistorial final : public IObservadorInterfaz {
public:
    TCorridaHistorial(TDataSet& agrupado, TRegistroCorrida registro, bool manifiesto,
                      const TFormatSettings& settings = FormatSettings());
    ~TCorridaHistorial() override;

    // Runs the generator with this object as its observer and completes the record with the
    // outcome; the run's error is raised again after it is recorded.
    TResultadoInterfaz Generar(TGeneradorInterfaz& generador, const QString& codePage,
                               const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo);

    const TRegistroCorrida& Registro() const { return registro_; }
    QStringList Avisos;   // a manifest that could not be written

    bool Digesto(int registro, const QString& codigo, TDigestoFila& digesto) const override;
    void Linea(const QString& codigo, const TDigestoFila* digesto) override;
    void BytesEscritos(const QByteArray& bytes) override;
    void Escrito(const QString& parcial, const QString& destino, const TResultadoInterfaz& r) override;
    void Reemplazado(const QString& destino) override;

private:
    void Completar(const TResultadoInterfaz& r, bool fallida);

    TLectorGrupos lector_;
    TRegistroCorrida registro_;
    bool manifiesto_;
    bool manifiestoPreparado_ = false;
    bool completo_ = false;
    QStringList motivos_;
    int motivosSinGuardar_ = 0;
    THuellaGrupos huella_;
    std::unique_ptr<TSha256> shaArchivo_;   // of the bytes written, as they go
};

// The SHA-256 of a file's bytes, hex. EInOutError when it cannot be read.
QByteArray ShaArchivo(const QString& archivo);

struct TVerificacion {
    TRegistroCorrida Registro;   // the run that wrote the file
    QString Origen;              // where it was found
    TRegistroCorrida Ahora;      // the same range as the database holds it now
    std::vector<TDiferenciaCodigo> Diferencias;
    bool Igual() const { return Registro.Huella == Ahora.Huella; }
};

// The run that wrote `archivo`: by its SHA-256 in the stores, else in the manifest beside it
// when the manifest names that SHA-256. Empty when no run knows the file.
std::optional<std::pair<TRegistroCorrida, QString>> BuscarCorrida(const QString& archivo,
                                                                  THistorial& historial);

// The fingerprint of `registro`'s range and company now, by the generator's own road on `dtm`
// (into a file of a temporary folder that is then removed) and the comparison.
TVerificacion Verificar(TDtmNmIbrax& dtm, const TRegistroCorrida& registro, const QString& origen,
                        const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo);

// The verification as the command prints it.
QStringList TextoVerificacion(const TVerificacion& v);
// The runs as a table, one line each, for the command.
QStringList TextoCorridas(const std::vector<TRegistroCorrida>& corridas);
