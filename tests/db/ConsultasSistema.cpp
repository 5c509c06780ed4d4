// SPDX-License-Identifier: Apache-2.0
#include "ConsultasSistema.h"

// Holds the SQL texts that the schema tests prepare one by one against each engine. EsquemaTest
// takes the size of this list to make its indices, then fetches each entry with at() and hands its
// StSql to Preparar(), so an entry added here becomes a new test on every engine without further
// changes. Nombre goes into the test's name after the engine and an underscore, so it must be
// unique in the list and made of letters, digits or underscores. The order of entries carries no
// meaning beyond the index.
const std::vector<TConsultaSistema>& ConsultasSistema()
{
    // The texts keep their ":NAME" parameters because Preparar() rewrites them for PostgreSQL: in
    // "Concepto", :P_COD_EMPR becomes $1 and :P_COD_CONC becomes $2. That rewriting takes a colon
    // followed by a letter or underscore as a parameter wherever it stands, so a text here must
    // not use a "::" cast. "CrearContador" names no columns and so depends on the column order of
    // GN_CORMT, while "InsertarLog" leaves out RMT_ERRO and relies on the database to number the
    // row. In "MovimientosAgrupados" each selected column outside SUM must also stand in GROUP BY,
    // or PostgreSQL rejects it.
    static const std::vector<TConsultaSistema> kConsultas = {
        {"Movimientos",
         "SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,\r\n"
         "COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA \r\n"
         "FROM NM_NCMOV\r\nWHERE (FEC_PROC >= :P_FEC_INIC) AND\r\n(FEC_PROC <= :P_FEC_FINA)\r\n \r\n \r\n"},
        {"MovimientosAgrupados",
         " SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC,  COD_CONC, COD_IPRO, "
         "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, SUM (VAL_TRAN) AS VAL_TRAN  FROM NM_NCMOV  "
         "WHERE (FEC_PROC >= :P_FEC_INIC) AND\r\n(FEC_PROC <= :P_FEC_FINA)\r\n \r\n \r\n"
         " GROUP BY TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, "
         " COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN "},
        {"Concepto", "SELECT NOM_CONC\r\nFROM NM_CONCE\r\nWHERE (COD_EMPR = :P_COD_EMPR) AND\r\n"
                     "(COD_CONC = :P_COD_CONC)\r\n"},
        {"Proceso", "SELECT COD_IPRO, NOM_IPRO\r\nFROM NM_NCIPR\r\nWHERE (COD_EMPR = :P_COD_EMPR) AND\r\n"
                    "(COD_IPRO = :P_COD_IPRO) \r\n"},
        {"CentroCosto", "SELECT COD_CCOS, NOM_CCOS\r\nFROM GN_CCOST\r\nWHERE (COD_EMPR = :P_COD_EMPR) AND\r\n"
                        "(COD_CCOS = :P_COD_CCOS)\r\n"},
        {"TipoNomina", "SELECT COD_TNOM, NOM_TNOM\r\nFROM NM_TNOMI\r\nWHERE (COD_EMPR = :P_COD_EMPR) AND\r\n"
                       "(COD_TNOM = :P_COD_TNOM)\r\n"},
        {"Programa", "SELECT COD_PROG\nFROM GN_PROGR\nWHERE UPPER (COD_PROG) = UPPER (:PSTCODPROG)"},
        {"ConteoLog",
         "SELECT COUNT(COD_EMPR) AS CONTEO\nFROM GN_DLOGE\nWHERE COD_EMPR = :PSM_COD_EMPR\n"
         "  AND RMT_LOGP = :PIN_RMT_LOGP\n  AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)\n"
         "  AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG)\n  AND RMT_THRD = :PIN_RMT_THRD"},
        {"AgregarAlLog",
         " UPDATE GN_DLOGE SET \n TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO \n"
         " WHERE COD_EMPR = :PSM_COD_EMPR \n   AND RMT_LOGP = :PIN_RMT_LOGP \n"
         "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) \n"
         "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) \n   AND RMT_THRD = :PIN_RMT_THRD "},
        {"InsertarLog",
         " INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, \n"
         "                       COD_EMPR, RMT_LOGP, COD_USUA, \n"
         "                       COD_PROG, FEC_PROC, \n"
         "                       RMT_THRD, TXT_ERRO  \n) \n"
         " VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, \n"
         "         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, \n"
         "         :PST_COD_PROG, :PDT_FEC_PROC, \n"
         "         :PIN_RMT_THRD, :PST_TXT_ERRO  \n) "},
        {"CacheLog", "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\nCOD_EMPR, RMT_LOGP, COD_USUA,\n"
                     "COD_PROG, FEC_PROC, RMT_ERRO,\nRMT_THRD, TXT_ERRO\nFROM GN_DLOGE\nWHERE 1 = 0"},
        {"BorrarDetalleLog",
         " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)"
         "    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))"
         "    AND (UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) "},
        {"BorrarCabeceraLog",
         " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)"
         "    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))"
         "    AND (UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) "},
        {"BorrarRegistroProceso",
         " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) AND"
         "        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND"
         "        (UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) "},
        {"InsertarBandera",
         "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, RMT_LOGP, "
         "COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, TXT_FLAG )               "
         "VALUES(:PSTACT_USUA, :PDTACT_HORA,                      :PSTACT_ESTA, :PSMCOD_EMPR,"
         "                      :PINRMT_LOGP,                                    :PSTCOD_USUA, "
         ":PSTCOD_PROG,                      :PDTFEC_PROC, :PINRMT_FLAG,                      "
         ":PSTTXT_FLAG ) "},
        {"LeerContador", " SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = :P_COD_EMPR) AND  "
                         "(UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) "},
        {"MayorBandera", " SELECT MAX (RMT_FLAG) AS SECUENCIAL  FROM GN_DLOGF WHERE (COD_EMPR = :P_COD_EMPR) "},
        {"GuardarContador", " UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI  WHERE (COD_EMPR = :P_COD_EMPR) AND  "
                            "(UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) "},
        {"CrearContador", " INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER (:P_NOM_TABL), :P_RMT_MAXI) "},
        {"Paises", "select * from gn_paise"},
        {"Departamentos", "select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0"},
        {"Municipios", "select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   cod_mpio  >  0 and cod_loca = 0"},
        {"Localidades", "select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where cod_loca > 0"},
        {"Empresa", "SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR, BMP_REPO FROM GN_EMPRE "
                    "WHERE COD_EMPR = :P_COD_EMPR"},
        {"DetalleLogReporte", "SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_ERRO, TXT_ERRO "
                              "FROM GN_DLOGE WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP"},
        {"GuardarCorrida",
         "INSERT INTO NM_HINTE (IDE_CORR, COD_EMPR, FEC_INIC, FEC_FINA, HOR_INIC, HOR_FINA, COD_USUA, "
         "NOM_MAQU, VER_PROG, EST_CORR, PAG_CODI, SEP_DECI, NRO_LINE, NRO_OMIT, SHA_ARCH, HUE_GRUP, "
         "NOM_ARCH, DET_CODI, DAT_GRUP, MOT_OMIT, TXT_ERRO, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES "
         "(:P_IDE_CORR, :P_COD_EMPR, :P_FEC_INIC, :P_FEC_FINA, :P_HOR_INIC, :P_HOR_FINA, :P_COD_USUA, "
         ":P_NOM_MAQU, :P_VER_PROG, :P_EST_CORR, :P_PAG_CODI, :P_SEP_DECI, :P_NRO_LINE, :P_NRO_OMIT, "
         ":P_SHA_ARCH, :P_HUE_GRUP, :P_NOM_ARCH, :P_DET_CODI, :P_DAT_GRUP, :P_MOT_OMIT, :P_TXT_ERRO, "
         ":P_ACT_USUA, :P_ACT_HORA, 'A')"},
        {"GruposCorrida", "SELECT DAT_GRUP FROM NM_HINTE WHERE IDE_CORR = :P_IDE_CORR"},
        {"CorridasEmpresa",
         "SELECT IDE_CORR, COD_EMPR, FEC_INIC, FEC_FINA, HOR_INIC, HOR_FINA, COD_USUA, NOM_MAQU, "
         "VER_PROG, EST_CORR, PAG_CODI, SEP_DECI, NRO_LINE, NRO_OMIT, SHA_ARCH, HUE_GRUP, NOM_ARCH, "
         "DET_CODI, MOT_OMIT, TXT_ERRO FROM NM_HINTE WHERE COD_EMPR = :P_COD_EMPR "
         "ORDER BY HOR_FINA DESC, IDE_CORR DESC"},
        {"CorridaPorSha",
         "SELECT IDE_CORR, COD_EMPR, FEC_INIC, FEC_FINA, HOR_INIC, HOR_FINA, COD_USUA, NOM_MAQU, "
         "VER_PROG, EST_CORR, PAG_CODI, SEP_DECI, NRO_LINE, NRO_OMIT, SHA_ARCH, HUE_GRUP, NOM_ARCH, "
         "DET_CODI, MOT_OMIT, TXT_ERRO FROM NM_HINTE WHERE SHA_ARCH = :P_SHA_ARCH "
         "ORDER BY HOR_FINA DESC, IDE_CORR DESC"},
    };
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid and a test may keep one to a single entry, as ConsultaEnMotor does. Being local to the
    // function, it is also complete for a caller that runs while other files' static objects are
    // still being set up. It is const, so the indices handed out when the tests are registered
    // still point to the same entries when they run. For PostgreSQL the statements are prepared
    // and not executed, so the DELETE and UPDATE texts change no rows there.
    return kConsultas;
}
