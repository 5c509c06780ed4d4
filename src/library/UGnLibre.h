// UGnLibre: TDtmGnLibre, the suite's general process library shared by the process plug-ins.
// It is a data module: a non-visual container that owns its components (the connection
// DBGnLibre, the log's direct queries, the log cache, the in-memory error lists, the remote
// datasets) as QObject children, created with it and freed with it, and the state of the log
// session. A plug-in holds one instance, named "DtmGnLibre", created at load before the
// interface data module and freed at unload after it (Instancia() gives it to the library's
// callers). The module is used from the user-interface thread only and takes no locks.
// Most operations are static and pure: they read no module state, touch no database and work
// without an instance. The only process-wide state of those is the chronometer table and the
// clock (AsignarReloj), which the log's time stamps read too.
// Failures raise the platform's exceptions (EConvertError for invalid dates and times and for
// texts that do not convert, EDatabaseError from the data layer, Exception with the library's
// own messages otherwise); nothing retries.
// Operations that read regional settings take them last, the process settings by default.
// The operations are spread over translation units by concern (text/, calendar/, rounding/,
// module/, log/, ...); each section below names its unit.
#pragma once

#include "library/ArchivoTexto.h"
#include "library/LibreTypes.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"

#include <QChar>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class TCachedQuery;
class TConfiguration;
class TDirectDatabase;
class TDirectQuery;
class TMemoryDataSet;
class TRemoteConnection;
class TRemoteDataSet;

class TDtmGnLibre : public QObject {
    Q_OBJECT
public:
    // --- Text fields (text/TextFields.cpp) ---------------------------------------------------

    // Fits a text into pSmLongitud characters: a short text is filled on the side that
    // pChJustificacion ("D"/"I") leaves free, a long one loses characters at the end that
    // pChTruncamiento ("D"/"I") names. Any other letter in the branch that applies, or a width
    // below the text's length that is 0 or less, gives the empty string.
    static QString CorregirLongitud(int16_t pSmLongitud, const QString& pStCadena,
                                    QChar pChTruncamiento, QChar pChRelleno,
                                    QChar pChJustificacion);
    // CorregirLongitud appending its result to pStDestino, for callers that build long lines
    // field by field without a string per field.
    static void AgregarCorregido(QString& pStDestino, int16_t pSmLongitud, QStringView pStCadena,
                                 QChar pChTruncamiento, QChar pChRelleno, QChar pChJustificacion);
    // Magnitude rounded to pSmDecimales (negative counts as 0), halves away from zero, written
    // digit by digit with pStSeparador between the whole and the decimal digits (none if empty).
    static QString FormatearNumero(long double pExNumero, const QString& pStSeparador,
                                   int16_t pSmDecimales);
    // The date written by the platform's date-time pattern, the pattern lower-cased first.
    static QString FormatearFecha(TDateTime pTDFecha, const QString& pStFormato,
                                  const TFormatSettings& pConfRegional = FormatSettings());
    // General number format (15 significant digits) with the first "," turned into ".".
    static QString FStFormatearFlotante(long double PExValFlot,
                                        const TFormatSettings& pConfRegional = FormatSettings());
    // Spanish upper-case month name, full for pChTipo "C", else three letters; "" outside 1..12.
    static QString NombreMes(int16_t pSmMes, QChar pChTipo);

    // --- Date arithmetic (calendar/DateArithmetic.cpp) ---------------------------------------

    // Month outside 1..12 moves the year; days past the end of February and of the 30-day
    // months are clamped. Any other invalid date raises EConvertError.
    static TDateTime EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia);
    // Adds days "D", weeks "S", months "M" or years "A"/"Y" (either case) to the date, one day
    // later first when pBoAjusteUnDia. Days and weeks keep the time of day; months and years
    // give a whole date. Another unit raises "Unidad de Tiempo inválida para la función
    // SumaAFecha".
    static TDateTime SumaAFecha(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                                bool pBoAjusteUnDia);
    // SumaAFecha, except that days in the commercial calendar (pChTipoCalen "C") skip the 31sts.
    static TDateTime SumaAFechaComerc(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDFecha,
                                      bool pBoAjusteUnDia, QChar pChTipoCalen);
    // Adds hours "H", minutes "M", seconds "S" or milliseconds "L" (either case) to the time of
    // day, carrying upwards; the date is dropped. Another letter adds nothing. Passing midnight
    // or taking a field below zero raises EConvertError.
    static TDateTime SumaATiempo(int16_t pSmCantidad, QChar pChUnidad, TDateTime pTDTiempo);
    static TDateTime EneroPrimero(TDateTime pDTFecha);
    static TDateTime DiciembreUltimo(TDateTime pDTFecha);
    static TDateTime PrimerDiaDelMes(TDateTime pDTFecha);
    static TDateTime UltimoDiaDelMes(TDateTime pDTFecha);
    static bool EsBisiesto(uint16_t Year);
    static uint16_t Year(TDateTime pTDFecha);
    static uint16_t Month(TDateTime pTDFecha);
    static uint16_t Day(TDateTime pTDFecha);

    // --- Day counting (calendar/DayCounting.cpp) ---------------------------------------------

    // Days of a period, both ends included: calendar "A" or commercial "C" (360 days a year),
    // by the first character of pStTipoDeCalentario; any other calendar gives 0.
    static int16_t DiasEntre(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                             const QString& pStTipoDeCalentario);
    // As DiasEntre, but signed in calendar "A" and keeping a February start day as it is.
    static int16_t DiasEntreConsol(TDateTime pDTFechaIni, TDateTime pDTFechaFin,
                                   const QString& pStTipoDeCalentario);
    // Commercial day of an end date: the last day of February and any 31st become 30.
    static void ValidarLimFecCalCom(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay);
    // Commercial day of a start date: a 31st becomes 30.
    static void ValidarLimFecCalComInic(uint16_t& pWoYear, uint16_t& pWoMonth,
                                        uint16_t& pWoDay);

    // --- Rounding and value tests (rounding/Rounding.cpp, rounding/ValueTests.cpp) -----------

    // Half up to a multiple of 10^pSmPotenciaDiez, the power held in single precision; negative
    // values are cut toward zero. A power whose single value is 0 or infinite raises ERangeError.
    static long double RedondearFloat(long double pExNumero, int16_t pSmPotenciaDiez);
    // To a multiple of pNumeroDeRedondeo in the chosen direction; whole multiples and negative
    // values are left alone. A unit of 0 raises the floating-point division error.
    static long double RedondearValor(long double pNumeroARedondear, int32_t pNumeroDeRedondeo,
                                      TTipoRedondeo pTipoRedondeo);
    // To cents, a remainder that reaches half a cent at the tenth of a cent rounding up.
    static long double RedondearVenez(long double pExNumero);
    // The value written with the number pattern and read back; raises EConvertError when the
    // text does not read as a number.
    static long double FormatearFloat(const QString& pStFormato, long double pExNumero,
                                      const TFormatSettings& pConfRegional = FormatSettings());
    // Value written with the pattern when it is a number, else Default.
    static QString FormatFloatDef(const QString& Format, const Variant& Value, long double Default,
                                  const TFormatSettings& pConfRegional = FormatSettings());
    // Whether a copy of the value converts to a date. Errors other than a failed conversion
    // reach the caller.
    static bool EsFecha(const Variant& pVrFecha,
                        const TFormatSettings& pConfRegional = FormatSettings());
    // Whether a copy of the value converts to a number; never raises.
    static bool EsNumero(const Variant& pVrNumero,
                         const TFormatSettings& pConfRegional = FormatSettings());
    // The common part of two ranges, or (Null, Null) when they do not meet or a bound is Null.
    // Bounds compare by the platform's variant rules: numbers and dates by value, texts as
    // texts; a text against a number that it does not read as raises EVariantTypeCastError.
    static TArrayVar IntersecRangNum(const Variant& pVrRango1Izq, const Variant& pVrRango1Der,
                                     const Variant& pVrRango2Izq, const Variant& pVrRango2Der,
                                     const TFormatSettings& pConfRegional = FormatSettings());

    // --- Chronometers (calendar/Chronometers.cpp) --------------------------------------------

    // "I" starts chronometer pByCronometro (1 to 5) and returns the moment; "R" returns the time
    // since its start. Another action raises "Accion inválida para la función Cronometro", a
    // number outside 1..5 raises ERangeError; neither changes any chronometer.
    static TDateTime Cronometro(uint8_t pByCronometro, QChar pChAccion);
    static void IniciarCronometro(uint8_t pByCronometro);
    static TDateTime GetTiempoCronometro(uint8_t pByCronometro);
    // The interval as "<d>D:<h>H:<m>M:<s>S.", each part truncated toward zero.
    static QString TimeEllapsed(TDateTime pDtHorInic, TDateTime pDtHorFina);

    // The clock the chronometers read, process-wide. Installing an empty function restores the
    // real clock; the clock that was in place is returned so a caller can put it back.
    using TFnReloj = std::function<TDateTime()>;
    static TFnReloj AsignarReloj(TFnReloj pFnReloj);

    // The current date and time of the log and the flags: the same replaceable clock.
    static TDateTime Ahora();

    // --- Data module and its session (module/DtmGnLibre.cpp) ---------------------------------

    // Creates the components, all empty, the queries bound to DBGnLibre. The first module alive
    // becomes the instance that Instancia() answers, until it is freed.
    explicit TDtmGnLibre(QObject* pOwner = nullptr);
    // Writes the rows still pending in the log cache (a failure goes to standard error, never
    // out of the destructor), then frees the components.
    ~TDtmGnLibre() override;
    static TDtmGnLibre* Instancia();

    // Run-time settings of the module from zelmor.ini: the texts file (TextsFile) and the
    // connection parameters of DBGnLibre from the alias that [Zelmor] LibraryAlias names, the
    // session's alias gStAliasCnx when the key is missing (no alias: left unset). The password
    // comes from the alias's PASSWORD_ENV, else pStPassword.
    void AsignarConfiguracion(const TConfiguration& pConfig, const QString& pStPassword = {});
    // The texts file the module reads (VersionMSSQL, FechaServidor); empty: none.
    void AsignarArchivoTextos(const QString& pStArchivo) { FStArchivoTextos = pStArchivo; }
    const QString& ArchivoTextos() const { return FStArchivoTextos; }

    // After-connect handler of DBGnLibre: on "MSSQL" (any case) SET NOCOUNT OFF and SET
    // DATEFORMAT dmy, on "ORA" the session's date format, nothing on other drivers.
    void DBGnLibreAfterConnect(TDirectDatabase* Sender);
    // Key MSSQL of section VERSION of the texts file; 65 when missing or not a number.
    int16_t VersionMSSQL() const;
    // The date in the pattern of [FormatoFechaServidor] Formato; raises "No se ha configurado un
    // formato para fecha de servidor" when the pattern is missing or empty.
    QString FechaServidor(TDateTime pDTFecha,
                          const TFormatSettings& pConfRegional = FormatSettings()) const;

    // Components (owned; the pointers never change for the module's life).
    TDirectDatabase* DBGnLibre = nullptr;
    TDirectQuery* QryGnProgr = nullptr;
    TDirectQuery* QryGnDlogeCount = nullptr;
    TDirectQuery* QryGnDlogeIns = nullptr;
    TDirectQuery* QryUpdGnDloge = nullptr;
    TDirectQuery* QryInsGnDloge = nullptr;
    TCachedQuery* QryInsGnDlogeCache = nullptr;
    TMemoryDataSet* CdsRptErrores = nullptr;
    TMemoryDataSet* CdsRptErrorAux = nullptr;
    TRemoteDataSet* QryGnDloge = nullptr;
    TRemoteDataSet* QryPais = nullptr;
    TRemoteDataSet* QryDpto = nullptr;
    TRemoteDataSet* QryMpio = nullptr;
    TRemoteDataSet* QryLoca = nullptr;

    // --- Error log writing (log/LogErrores.cpp) ----------------------------------------------

    // --- Error log cache (log/LogCache.cpp) --------------------------------------------------

    // --- Log cleanup and error report (log/, report/) ----------------------------------------

    // Removes the log rows of a log session (all its threads) through the application server's
    // "EjecutarSQL": the detail GN_DLOGE first, then the header GN_LOGPR; codes are matched
    // trimmed and without case. A removal the server reports as failed raises "Error al Borrar
    // el Detalle del Log de Errores: " or "Error al Borrar el Log de Errores: " with the server's
    // message; after a failed detail the header is left alone. A failed call itself (no server,
    // no method) reaches the caller with the data layer's message.
    static void LimpiarLogErrores(TRemoteConnection* pDcomCnction, int16_t pSmCodEmpr,
                                  int32_t pInSessionID, const QString& pStCodUsua,
                                  const QString& pStCodProg);
    // Removes the process record GN_RGPRO of run pInSessionID; codes compared upper-cased, not
    // trimmed. Raises "Error al Borrar el Registro del Proceso: " with the server's message.
    static void LimpiarRegistroProc(TRemoteConnection* pDcomCnction, int16_t pSmCodEmpr,
                                    int32_t pInSessionID, const QString& pStCodUsua,
                                    const QString& pStCodProg);

    // Opens QryGnDloge for the module's company and log session pInSessionID on the connection
    // of pQryGnEmpre (open, on the company's row) and shows the error report in a modal preview
    // window: the in-memory list first, then the log rows. pBoCliente is not used. Needs a
    // QApplication; defined in the preview target (zlibrary_preview). Errors of the remote
    // dataset reach the caller.
    void GenerarRptError(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre, bool pBoCliente);
    // The same report written to a PDF file without a screen (needs a QGuiApplication; defined
    // in zlibrary_report). The file is written beside the target and renamed over it when
    // complete; a failure raises EInOutError and leaves the old file in place.
    void GenerarRptErrorPdf(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre,
                            const QString& pStArchivo);
    // The report's variables: gStCodUsua, gStNomProg, gStTituloReporte ("Reporte Errores" when
    // the title is blank) and gStRptDefinicion, compared with case; any other name leaves
    // Value untouched.
    void RptErroresGetValue(const QString& VarName, Variant& Value) const;

    // Takes over an error list handed over as an XML data packet (one memo field TEX_EROR):
    // the packet replaces CdsRptErrorAux, then each of its rows is appended to CdsRptErrores,
    // cut to 1024 characters. A packet that is not well formed, lacks TEX_EROR, declares a DTD
    // or entities or is larger than TPaqueteDatos's bound raises EDatabaseError before any row
    // is appended; entities are never expanded. CdsRptErrores must be open (InicLog).
    void CopiarErrores(const QString& pStErrores);
    // The writing side: the rows of CdsRptErrores as a packet that CopiarErrores reads back.
    QString ErroresComoPaquete() const;

    // --- Flags and sequence numbers ----------------------------------------------------------
    // InicBanderas, GenerarBandera, CerrarBanderas, GenerarRMT.

    // --- Sequenced file names ----------------------------------------------------------------
    // GenerarSecuenciaArchivo, ArchivoenUso.

    // --- Political division ------------------------------------------------------------------
    // LocalQuerys, DiviPol.

    // --- Requery -----------------------------------------------------------------------------
    // ReConsultar.

    // --- SQL text and grid helpers -----------------------------------------------------------
    // SentenciaWhere, VerOrden, SepararPalabras, BuscarDataset, NumeroColumna.

private:
    // Tests reach the private state through an accessor struct of their own.
    friend struct TDtmGnLibreAcceso;

    void CrearComponentes();

    // State of the log session and the flags, all zero, empty or false at creation.
    bool gBoCacheLogErrores = false;
    int16_t gSmCodigoEmpresa = 0;
    QString gStCodUsua;
    QString gStCodProg;
    TDateTime gDtFecProc = 0;
    int32_t gInRmtLogP = 0;
    int32_t gInRmtThrd = 0;
    TArchivoTexto gTxArcErro;
    TArchivoTexto gTxArcBand;
    bool gBoBanderasAbierto = false;
    TDirectQuery* gQrTemporalB = nullptr;   // owned by the flags' code, not a component
    Variant gDataIB;
    QString gStTituloRpt;
    QString gStRptDefinicion;

    QString FStArchivoTextos;

    // --- Error log writing and cache: private ------------------------------------------------

    // --- Log cleanup and error report: private -----------------------------------------------

    // Steps 1 to 3 of the report: QryGnDloge on pQryGnEmpre's connection, reopened for the
    // module's company and pInSessionID.
    void AbrirLogReporte(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre);

    // --- Flags, sequence numbers and sequenced file names: private ---------------------------

    // --- Political division, requery and SQL helpers: private --------------------------------
};
