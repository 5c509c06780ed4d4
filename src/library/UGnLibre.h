// SPDX-License-Identifier: Apache-2.0
// UGnLibre: TDtmGnLibre, the suite's general process library shared by the process plug-ins.
// It is a data module: a non-visual container that owns its components (the connection
// DBGnLibre, the log's direct queries, the log cache, the in-memory error lists, the remote
// datasets) as QObject children, created with it and freed with it, and the state of the log
// session. A plug-in holds one instance, named "DtmGnLibre", created at load before the
// interface data module and freed at unload after it (Instancia() gives it to the library's
// callers). The module is used from the user-interface thread only; its one lock is the
// database's, which GenerarRMT holds while it draws a number so that two sessions never get the
// same one.
// Most operations are static and pure: they read no module state, touch no database and work
// without an instance. The only process-wide state of those is the chronometer table and the
// clock (AsignarReloj), which the log's time stamps read too.
// Failures raise the platform's exceptions (EConvertError for invalid dates and times and for
// texts that do not convert, EDatabaseError from the data layer, Exception with the library's
// own messages otherwise); nothing retries, except GenerarRMT on a busy database.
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
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

class TCachedQuery;
class TConfiguration;
class TDataSet;
class TDBGrid;
class TDirectDatabase;
class TDirectQuery;
class TMemoryDataSet;
class TRemoteConnection;
class TRemoteDataSet;
template <class TEtiqueta>
struct TDtmGnLibreAccesoPrueba;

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
    // A log session runs on the connection given to InicLog; its rows go to GN_DLOGE. Without
    // the cache the entries of one session and thread accumulate, one per line, in one row.
    // Every value is a bound parameter. Database failures of a write carry "Error GrabarLog: ".

    // Opens a log session: cache off, user code kept from the first call, company and program
    // code taken, the in-memory list emptied, every query of the log bound to pDataBase, the
    // program code looked up in GN_PROGR (the executable's name when empty; not found raises
    // "Error al iniciar Log de Errores: El código de programa no ha sido encontrado en el
    // maestro de programas."), then the append and insert statements built for its driver.
    // A failed start leaves the log closed (a write raises until a start succeeds) and the
    // session's codes, company, numbers and date as they were.
    void InicLog(const QString& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                 TDirectDatabase* pDataBase, const QString& pStCodUsua, TDateTime pDtFecProc,
                 const QString& pStSqlQbe, int32_t pInThreadID);
    // Cache off and the in-memory list created or emptied; the session stays as it was.
    void InicLog();
    // "<b>" code text "</b>" two blanks and the cleaned message: inserted cut to 1024
    // characters as the first entry of the session and thread, appended whole after it.
    void GrabarLog(const Variant& pVaCodigo, const QString& pStMenErro);
    // The cleaned message alone, never cut.
    void GrabarLogQ2(const QString& pStMenErro);
    // The same entries, trimmed, into CdsRptErrores only (cut to its 1024 characters); they
    // raise before any InicLog, the list not being open.
    void GrabarLogCli(const Variant& pVaCodigo, const QString& pStMenErro);
    void GrabarLogQ2Cli(const QString& pStMenErro);
    // One line "<title> " in the error-log text file; raises EInOutError while it is closed.
    void GrabarTitulo(const QString& pStMenErro);
    // pDtHorFina := now. Writes nothing (AplicarLogCache writes the cache).
    void CerrarLog(TDateTime pDtHorInic, TDateTime& pDtHorFina);

    // The error-log text file of GrabarTitulo: opened extended (created when missing) or
    // created anew, and closed, by the process; freeing the module closes it too.
    void AbrirArchivoErrores(const QString& pStNombre, bool pBoExtender = true);
    void CerrarArchivoErrores();
    bool ArchivoErroresAbierto() const { return gTxArcErro.Abierto(); }

    // The code text of an entry: a value that reads as a number in pattern "0", else its text
    // (Null gives "").
    static QString TextoCodigo(const Variant& pVaCodigo);
    // The host executable's file name without folder and without ".exe" (any case). Tests
    // replace it; an empty name restores the real one.
    static QString NombreEjecutable();
    static void AsignarNombreEjecutable(const QString& pStNombre);

    // --- Error log cache (log/LogCache.cpp) --------------------------------------------------
    // With the cache each entry is a row of its own, held in QryInsGnDlogeCache and written in
    // batches: automatically once 50 rows are pending, at AplicarLogCache, and when the module
    // is freed. A partly failed write keeps the failed rows pending and never writes a row twice.

    // InicLog with the same parameters, then the cache on. RMT_ERRO is never written: the
    // server numbers the rows on every driver.
    void InicLogCache(const QString& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                      TDirectDatabase* pDataBase, const QString& pStCodUsua,
                      TDateTime pDtFecProc, const QString& pStSqlQbe, int32_t pInThreadID);
    // Writes the pending rows; database failures are not raised (PendientesLogCache tells what
    // is left), a stop is (EAbort), with the written rows out of the cache and the rest in it.
    void AplicarLogCache();
    int PendientesLogCache() const;
    // Rows pending from which a write is started.
    static constexpr int LimiteLogCache = 50;
    // Characters of an entry that GrabarLog keeps, in the table and in the cache.
    static constexpr int LongitudEntrada = 1024;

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
    // is appended; entities are never expanded. CdsRptErrores must be open (InicLog; else an
    // EDatabaseError that says so).
    void CopiarErrores(const QString& pStErrores);
    // The writing side: the rows of CdsRptErrores as a packet that CopiarErrores reads back; a
    // list beyond the packet's bound raises EDatabaseError rather than give one it refuses.
    QString ErroresComoPaquete() const;

    // --- Flags and sequence numbers (log/Banderas.cpp, log/SecuenciaRMT.cpp) -----------------
    // The flags carry the company, log session number and codes that InicLog set. Flag rows and
    // their numbers always go through DBGnLibre, whatever connection the caller passes.

    // Prepares the flags of a run: creates the folder of pStArchivoBanderas with its parents and
    // opens the flags file (extended when it exists, created otherwise; Windows-1252, CR LF, as
    // the error-log file), binds the module's direct queries to pDataBase (the cache query keeps
    // its connection), creates the flag insert query on DBGnLibre, takes the program code (else
    // the executable's name) and pStCodUsua only while they are empty, always pDtFecProc, and
    // builds the request (company, "GN_DLOGF", "RMT_FLAG"). A file that cannot be opened raises
    // EInOutError before anything else changes.
    void InicBanderas(const QString& pStArchivoBanderas, TDirectDatabase* pDataBase,
                      const QString& pStCodUsua, TDateTime pDtFecProc);
    // Writes the text as a line of the flags file, then inserts its GN_DLOGF row numbered by
    // GenerarRMT. A failed write (also with the file closed) raises EInOutError and draws no
    // number; an insert that fails after the draw leaves that number unused.
    void GenerarBandera(const QString& pStMenBand);
    // Closes the flags file (checked) and frees the insert query; a second call does nothing.
    void CerrarBanderas(TDateTime pDtHorInic, TDateTime pDtHorFina);
    // The next number of a table's number column for a company: pDataIn is (company, table,
    // column). The greater of the counter in GN_CORMT and the table's highest number, plus one,
    // stored back in GN_CORMT (table name upper-cased; a counter whose RMT_MAXI is null is
    // updated). Read, probe and store are one unit that holds the counter (a savepoint when
    // DBGnLibre is already in a transaction), retried a few times on a busy database: two
    // sessions never get the same number and the counter never goes back. Table and column must
    // be plain identifiers (letters, digits, "_", not starting with a digit, up to 30) and the
    // table must exist, and the company within -32768..32767, else an Exception before any
    // statement on the counter runs.
    int32_t GenerarRMT(const Variant& pDataIn);

    // --- Sequenced file names (files/SecuenciaArchivo.cpp, files/ArchivoEnUso.cpp) -----------
    // Nothing here creates, writes or deletes a file; the test and the caller's creation of the
    // file are separate steps, so another program may take the name in between.

    // The first of folder/base_001.ext, _002, ... ("%.3d") that does not exist, or, with
    // pBoUseExist, that exists but nobody holds open. The wanted name itself is never returned.
    // Past _32767 raises an Exception instead of wrapping.
    static QString GenerarSecuenciaArchivo(const QString& pStFileName, bool pBoUseExist);
    // pStFileName + a random 000..099 ("00#") + "." + pStFileExt, into pStArchivoError: a name
    // that does not exist, or an existing file that can be opened for writing and nobody holds
    // open. After 1,000 busy draws raises an Exception instead of looping for ever.
    static void GenerarSecuenciaArchivo(const QString& pStFileName, const QString& pStFileExt,
                                        QString& pStArchivoError);
    // Whether the file exists and cannot be had exclusively: it cannot be opened for reading and
    // writing (read-only, no permission, not a regular file), or another descriptor holds it open
    // (a write lease where the kernel grants one, else a look through /proc/*/fd).
    static bool ArchivoenUso(const QString& pStFileName);

    // --- Political division (divipol/DiviPol.cpp) --------------------------------------------

    // Names of the codes, looked up in QryPais, QryDpto, QryMpio and QryLoca. A dataset that is
    // closed is opened through DComConnection on the provider "DtsPTemporal"; once open it stays
    // open as a cache for the module's life, whatever connection later calls pass. Each level is
    // an exact locate over the filtered rows: a code no row carries gives "NO EXISTE"; a Null
    // locality gives "" without a search, and a locality 0 not found gives "". Errors of an open
    // reach the caller; the datasets opened before it stay open.
    void LocalQuerys(TRemoteConnection* DComConnection, const Variant& Pais, const Variant& Dpto,
                     const Variant& Mpio, const Variant& Loca, QString& NomPais, QString& NomDpto,
                     QString& NomMpio, QString& NomLoca);
    // Asks the server's late-bound method "DiviPol" for the names of pVrCodigos (a Null code is
    // sent as 0) and writes result i, as text, into the field pStCampos[i] of pDataset's current
    // row. A status other than 0 raises the server's message and sets no field; a field the
    // dataset lacks raises after the fields before it were set.
    static void DiviPol(TRemoteConnection* pDcomCnction, TDataSet* pDataset,
                        const QVector<Variant>& pVrCodigos, const QStringList& pStCampos);

    // --- Requery (dataset/ReConsultar.cpp) ---------------------------------------------------

    // Opens the dataset with the values by parameter position and moves to its first row. It is
    // left alone (only moved to its first row) when open, not forced and every value is given
    // and equal to its parameter's. A Null or unassigned value keeps the parameter's value. An
    // input parameter left without a value raises "No se ha asignado el parámetro %d de la
    // consulta %s" with the dataset closed; conversion, index and open errors pass through.
    static void ReConsultar(TRemoteDataSet* pConsulta, const QVector<Variant>& pValores,
                            bool pBoForzar = false);
    static void ReConsultar(TDirectQuery* pConsulta, const QVector<Variant>& pValores,
                            bool pBoForzar = false);

    // --- SQL text and grid helpers (dataset/SqlHelpers.cpp, grid/NumeroColumna.cpp) --------
    // Keywords are found by plain search in a copy upper-cased in a to z only (so positions
    // never move), first occurrence anywhere, written with one space ("ORDER BY"). Texts of any
    // length are handled whole. The text forms work without an instance and never raise.

    // The WHERE clause of the dataset's command text up to ORDER BY, else GROUP BY, else the
    // end, in the text's own case; "" without WHERE or when the cut comes before it.
    static QString SentenciaWhere(TRemoteDataSet* pQry);
    static QString SentenciaWhere(const QString& pStTexto);
    // Closes the query, drops its ORDER BY and what follows, adds " ORDER BY " pStFiltro when
    // the list is not blank, and opens it. Errors of the close or the open pass through.
    static void VerOrden(TDirectQuery* pQuery, const QString& pStFiltro);
    // The SQL lines VerOrden leaves, from the query's lines.
    static QStringList VerOrden(const QStringList& pSlLineas, const QString& pStFiltro);
    // The words between spaces (U+0020 only), each as collected; words that trim to nothing
    // (control characters only) are dropped.
    static TArrayPalabras SepararPalabras(const QString& pStFrase);
    // The dataset itself when its owner's name has no "_"; otherwise the component of that
    // name inside the application's component of the owner's name (names without case), or
    // none. None too for a dataset without owner, or an owner the application does not hold.
    // A component of that name that is not a dataset raises EInvalidCast.
    static TDataSet* BuscarDataset(TDataSet* pDataset);
    // Index from 0 of the first column bound to NomCampo (exact case). In the target
    // zlibrary_ui, for callers with a screen; no column raises ERangeError.
    static int32_t NumeroColumna(const TDBGrid* Grilla, const QString& NomCampo);

private:
    // Tests reach the private state through an accessor of their own: TDtmGnLibreAccesoPrueba,
    // specialised for a tag type of the test file's anonymous namespace, so two files of one
    // binary cannot clash.
    template <class TEtiqueta>
    friend struct TDtmGnLibreAccesoPrueba;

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
    static QString LimpiarMensaje(const QString& pStMensaje);
    void EscribirEntrada(const QString& pStEntrada, bool pBoCortar);
    void EscribirEnTabla(const QString& pStEntrada, bool pBoCortar);
    void EscribirEnCache(const QString& pStEntrada, bool pBoCortar);
    void AgregarALista(const QString& pStEntrada);
    void ConstruirSentenciasLog(TDirectDatabase* pDataBase);
    TDirectDatabase* ConexionLog() const;

    // --- Log cleanup and error report: private -----------------------------------------------

    // Steps 1 to 3 of the report: QryGnDloge on pQryGnEmpre's connection, reopened for the
    // module's company and pInSessionID.
    void AbrirLogReporte(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre);

    // --- Flags, sequence numbers and sequenced file names: private ---------------------------
    friend struct TBanderasAcceso;   // the flags' tests

    // Raises unless the request's table and column are plain identifiers and the table exists.
    void ValidarSolicitudRMT(const QString& pStTabla, const QString& pStColumna);
    // One draw inside its unit of work on DBGnLibre.
    int32_t SiguienteRMT(TDirectQuery& pQuery, int16_t pSmEmpresa, const QString& pStTabla,
                         const QString& pStColumna);
    // Tables already found in DBGnLibre's catalog, per connection ("driver|server|db|TABLE").
    QSet<QString> FSeTablasRMT;

    // --- Political division, requery and SQL helpers: private --------------------------------
};
