// SPDX-License-Identifier: Apache-2.0
// TFrmInfoP50: the process information window. A long process on the user-interface thread
// drives it through IInfoProceso; the window shows the current item and its number, a message,
// the last error and the error count, the item and elapsed times and a bar whose colour runs
// from green through yellow to red and turns blue at the end. It does no work of its own: the
// stop button only clears ContinuarProceso, which the caller reads before each item.
// Ownership: the caller creates it with its form as owner and frees it (or its owner does);
// creation does not show it, Inicializar does, and closing it after the run only hides it.
// During a run, closing it from its title bar or with Esc is the stop button behind the
// question SMsgProcesoEnCurso (the window would go and the stop with it): "yes" stops the run
// and hides the window at Finalizar; after Finalizar Esc is the exit button.
// Errors: none of its own; a negative count makes the gauge raise ERangeError from Inicializar.
// Pending events are processed only in Inicializar and in each announcement. The clock is
// injectable so that tests control the times shown.
#pragma once

#include "platform/DateTime.h"
#include "progress/InfoProceso.h"
#include "progress/RampaColor.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QAbstractButton;
class QFrame;
class QGroupBox;
class QIcon;
class QLabel;
class QPushButton;
class TGauge;

class TFrmInfoP50 final : public QDialog, public IInfoProceso {
    Q_OBJECT

public:
    using TReloj = std::function<TDateTime()>;

    // An empty clock reads the platform's Now.
    explicit TFrmInfoP50(QWidget* AOwner, TReloj pReloj = {});
    ~TFrmInfoP50() override;

    void Inicializar(std::int32_t pCantidadDeRegistros, bool pResetAll) override;
    void MensajeDelProceso(const QString& Value) override;
    void UltimoError(const QString& Value) override;
    void NombreItemActual(const QString& Value) override;
    void NombreItemActual(const QString& Value, std::int32_t pInRegActu) override;
    void EmpleadoActual(long double pIdentificacion, const QString& pNombre) override;
    void EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                        std::int32_t pInRegActu) override;
    void ItemActualTerminado() override;
    void EmpleadoActualTerminado() override;
    void EmpleadoActualTerminado(std::int32_t pInRegActu) override;
    void Finalizar() override;
    bool ContinuarProceso() const override { return FContinuarProceso; }
    void SetContinuarProceso(bool Value) override { FContinuarProceso = Value; }

    // The stop button: asks the caller's loop to stop.
    void Detener();

    bool VerDetalles() const { return FVerDetalles; }
    std::int32_t ItemActual() const { return FItemActual; }

    // Refreshes the labels and lets pending events through at most once per interval (0, the
    // default: at every item). A run of a million short items sets some tens of milliseconds:
    // the window then looks the same to the eye at a fraction of the cost per item, and a
    // click on the stop button still arrives within the interval. Only the painting waits:
    // the state (item, counter, what UltimoError names) follows every call.
    void SetIntervaloRefresco(int pMilisegundos);
    std::int32_t NumeroDeErroresProducidos() const { return FNumeroDeErroresProducidos; }

private:
    // Event handlers, bound to the buttons through the event guard.
    void FormCreate();
    void BDetenerProcesoClick();
    void BSalirClick();
    void SBVerDetallesClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The item of the last announcement, kept as given so that an announcement between two
    // refreshes costs no formatting.
    struct TItemPendiente {
        QString Nombre;
        bool EsEmpleado = false;
        long double Identificacion = 0;
        QString Texto() const;   // the item name as the label shows it
    };

    void CrearBandaSuperior();
    void CrearBandaTiempos();
    void CrearBandaBotones();
    // A label of fixed size, or sized to its text when pArea is empty; a value label (no
    // pTexto) shows its own name until first set.
    QLabel* CrearEtiqueta(QWidget* pPadre, const char* pNombre, const QRect& pArea,
                          const QString& pTexto = {});
    QPushButton* CrearBoton(const char* pNombre, const QString& pTexto, const QRect& pArea,
                            const QIcon& pIcono, void (TFrmInfoP50::*pManejador)());
    // Stacks the visible top-aligned bands, as the form description aligns them.
    void Realinear();
    void CentrarEnPantalla();

    void Mostrar(QLabel* pEtiqueta, const QString& pTexto);
    void Anunciar(const TItemPendiente& pItem, std::int32_t pNumero);
    bool RefrescoDebido();
    void CompletarItem(int pProgreso);
    void AsignarItemActual(std::int32_t n);
    void AsignarNumeroDeErrores(std::int32_t n);
    void MostrarUltimoTiempo();
    void MostrarTiempoTranscurrido();
    void AvanzarColor();
    TDateTime Ahora() const;

    TReloj FReloj;
    int FIntervaloRefresco = 0;
    QElapsedTimer FUltimoRefresco;   // monotonic, apart from the injectable clock
    bool FRefrescar = true;          // the item in hand is shown
    TItemPendiente FItemPendiente;

    bool FContinuarProceso = false;
    std::int32_t FItemActual = 0;
    std::int32_t FItemsAProcesar = 0;
    bool FHoraDeInicioTransAsignada = false;
    TDateTime FHoraDeInicioTrans = 0;
    TDateTime FHoraDeInicioItem = 0;
    std::int32_t FNumeroDeErroresProducidos = 0;
    bool FVerDetalles = false;
    bool FOcultarAlFinalizar = false;   // a close asked for during the run
    TRampaColor FRampa;   // FColorRojo, FColorVerde, FPasosDeColor

    QFrame* PSuperior = nullptr;
    QLabel* LNombreItemActual = nullptr;
    QLabel* LItemActual = nullptr;
    QLabel* LMensajeDelProceso = nullptr;
    QLabel* LUltimoError = nullptr;
    QLabel* LNumeroDeErroresProducidos = nullptr;
    QGroupBox* GBTiempos = nullptr;
    QFrame* PSuperior1 = nullptr;
    QLabel* LUltimoTiempo = nullptr;
    QLabel* LTiempoTranscurrido = nullptr;
    QFrame* PInferior1 = nullptr;
    TGauge* GBarraDeAvance = nullptr;
    QFrame* PInferior = nullptr;
    QPushButton* SBVerDetalles = nullptr;
    QPushButton* BDetenerProceso = nullptr;
    QPushButton* BSalir = nullptr;
};
