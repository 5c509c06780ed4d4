-- SPDX-License-Identifier: Apache-2.0
-- Zelmor payroll accounting interface and general process library: SQLite schema.
-- Run with: sqlite3 zelmor.sqlite < schema-sqlite.sql
-- Date-times are TEXT 'YYYY-MM-DD HH:MM:SS' (wall clock, no time zone); 16-bit codes are
-- SMALLINT; amounts are NUMERIC with two decimals. Audit columns (ACT_USUA, ACT_HORA,
-- ACT_ESTA) are required only on the tables the library writes itself.

-- Companies. BMP_REPO is the logo printed on the reports.
CREATE TABLE GN_EMPRE (
    COD_EMPR  SMALLINT       NOT NULL,
    NOM_EMPR  VARCHAR(100)   NOT NULL,
    NIT_EMPR  VARCHAR(20)    NOT NULL,
    PAI_EMPR  SMALLINT,
    BMP_REPO  BLOB,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_GN_EMPRE PRIMARY KEY (COD_EMPR)
);

-- Payroll concepts.
CREATE TABLE NM_CONCE (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_CONC  SMALLINT       NOT NULL,
    NOM_CONC  VARCHAR(40)    NOT NULL,
    ABR_CONC  VARCHAR(20),
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_NM_CONCE PRIMARY KEY (COD_EMPR, COD_CONC)
);

-- Process identifications (what kind of payroll run produced a movement).
CREATE TABLE NM_NCIPR (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_IPRO  SMALLINT       NOT NULL,
    NOM_IPRO  CHAR(40)       NOT NULL,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_NM_NCIPR PRIMARY KEY (COD_EMPR, COD_IPRO)
);

-- Cost centres.
CREATE TABLE GN_CCOST (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_CCOS  SMALLINT       NOT NULL,
    NOM_CCOS  CHAR(90)       NOT NULL,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_GN_CCOST PRIMARY KEY (COD_EMPR, COD_CCOS)
);

-- Payroll types; NM_NCMOV.CAM_RELA holds the code as text.
CREATE TABLE NM_TNOMI (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_TNOM  SMALLINT       NOT NULL,
    NOM_TNOM  CHAR(40)       NOT NULL,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_NM_TNOMI PRIMARY KEY (COD_EMPR, COD_TNOM)
);

-- Payroll accounting movements. TIP_CONT: N payroll, S social security, A contributions,
-- P provisions. NAT_TRAN: D debit, C credit. RMT_MOVI is a surrogate key assigned by the
-- database, so loaders may leave it out.
CREATE TABLE NM_NCMOV (
    RMT_MOVI  INTEGER        NOT NULL,
    COD_EMPR  SMALLINT       NOT NULL,
    TIP_CONT  CHAR(1)        NOT NULL,
    CCO_RELA  VARCHAR(30),
    COD_CUEN  VARCHAR(30)    NOT NULL,
    SUB_CUE1  VARCHAR(20),
    -- SQLite would keep "12,50" or "abc" as text and SUM() would read it as 0 or 12, and an
    -- infinite amount would be summed and written: only finite numbers are stored.
    VAL_TRAN  NUMERIC(18,2)  NOT NULL
              CHECK (typeof(VAL_TRAN) IN ('integer', 'real')
                     AND abs(VAL_TRAN) <= 1.7976931348623157e308),
    NAT_TRAN  CHAR(1)        NOT NULL,
    COD_TREL  VARCHAR(30),
    FEC_PROC  TEXT           NOT NULL,
    COD_CONC  SMALLINT       NOT NULL,
    COD_IPRO  SMALLINT       NOT NULL,
    OBS_ERVA  VARCHAR(250),
    NRO_DOCU  VARCHAR(20),
    COD_CCOS  SMALLINT       NOT NULL,
    CAM_RELA  CHAR(20),
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_NM_NCMOV PRIMARY KEY (RMT_MOVI)
);
CREATE INDEX IX_NM_NCMOV_EMPR_FECH ON NM_NCMOV (COD_EMPR, FEC_PROC);
-- The interface's movement query filters by date only.
CREATE INDEX IX_NM_NCMOV_FECH ON NM_NCMOV (FEC_PROC);

-- Export history of the accounting interface, one row per run (done, stopped or error), written
-- only when the configuration says [Zelmor] Historial=base. DET_CODI holds the lines, totals,
-- and fingerprint per document code as JSON, DAT_GRUP each code's group digests (read only
-- to verify a file); MOT_OMIT the reasons of the rows left out (a JSON list). SHA_ARCH is the SHA-256 of the file, HUE_GRUP the fingerprint of its
-- grouped rows in file order, both in hex.
CREATE TABLE NM_HINTE (
    IDE_CORR  VARCHAR(40)     NOT NULL,
    COD_EMPR  SMALLINT        NOT NULL,
    FEC_INIC  TEXT            NOT NULL,
    FEC_FINA  TEXT            NOT NULL,
    HOR_INIC  TEXT            NOT NULL,
    HOR_FINA  TEXT            NOT NULL,
    COD_USUA  VARCHAR(64),
    NOM_MAQU  VARCHAR(255),
    VER_PROG  VARCHAR(20),
    EST_CORR  VARCHAR(10)     NOT NULL,
    PAG_CODI  VARCHAR(20),
    SEP_DECI  CHAR(1),
    NRO_LINE  INTEGER         NOT NULL,
    NRO_OMIT  INTEGER         NOT NULL,
    SHA_ARCH  CHAR(64),
    HUE_GRUP  CHAR(64),
    NOM_ARCH  VARCHAR(1000),
    DET_CODI  TEXT,
    DAT_GRUP  TEXT,
    MOT_OMIT  TEXT,
    TXT_ERRO  TEXT,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_NM_HINTE PRIMARY KEY (IDE_CORR)
);
CREATE INDEX IX_NM_HINTE_SHA ON NM_HINTE (SHA_ARCH);
-- The window's and the overlap warning's list: a company's runs, newest first.
CREATE INDEX IX_NM_HINTE_EMPR ON NM_HINTE (COD_EMPR, HOR_FINA);

-- Program master.
CREATE TABLE GN_PROGR (
    COD_PROG  CHAR(8)        NOT NULL,
    NOM_PROG  VARCHAR(60),
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_GN_PROGR PRIMARY KEY (COD_PROG)
);

-- Error log detail. Without the write cache one row per log session and thread collects
-- the entries; with it every entry is a row. RMT_ERRO is numbered by the database when
-- the insert leaves it out; SQLite numbers only a lone INTEGER PRIMARY KEY, which is
-- unique on its own and so also keeps the logical key (session, user, program, row, thread).
CREATE TABLE GN_DLOGE (
    ACT_USUA  VARCHAR(8)     NOT NULL,
    ACT_HORA  TEXT           NOT NULL,
    ACT_ESTA  CHAR(1)        NOT NULL,
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_LOGP  INTEGER        NOT NULL,
    COD_USUA  CHAR(8)        NOT NULL,
    COD_PROG  CHAR(8)        NOT NULL,
    FEC_PROC  TEXT           NOT NULL,
    RMT_ERRO  INTEGER        NOT NULL PRIMARY KEY AUTOINCREMENT,
    RMT_THRD  INTEGER        NOT NULL,
    TXT_ERRO  TEXT
);
CREATE INDEX IX_GN_DLOGE_SESI ON GN_DLOGE (COD_EMPR, RMT_LOGP, RMT_THRD);

-- Error log header, one row per log session.
CREATE TABLE GN_LOGPR (
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_LOGP  INTEGER        NOT NULL,
    COD_USUA  CHAR(8)        NOT NULL,
    COD_PROG  CHAR(8)        NOT NULL,
    FEC_PROC  TEXT,
    HOR_INIC  TEXT,
    HOR_FINA  TEXT,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_GN_LOGPR PRIMARY KEY (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG)
);

-- Record of a process run.
CREATE TABLE GN_RGPRO (
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_IPRO  INTEGER        NOT NULL,
    COD_USUA  CHAR(8)        NOT NULL,
    COD_PROG  CHAR(8)        NOT NULL,
    FEC_PROC  TEXT,
    HOR_INIC  TEXT,
    HOR_FINA  TEXT,
    ACT_USUA  VARCHAR(8),
    ACT_HORA  TEXT,
    ACT_ESTA  CHAR(1),
    CONSTRAINT PK_GN_RGPRO PRIMARY KEY (COD_EMPR, RMT_IPRO, COD_USUA, COD_PROG)
);

-- Flags of a process run, numbered per company through GN_CORMT.
CREATE TABLE GN_DLOGF (
    ACT_USUA  VARCHAR(8)     NOT NULL,
    ACT_HORA  TEXT           NOT NULL,
    ACT_ESTA  CHAR(1)        NOT NULL,
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_LOGP  INTEGER        NOT NULL,
    COD_USUA  CHAR(8)        NOT NULL,
    COD_PROG  CHAR(8)        NOT NULL,
    FEC_PROC  TEXT           NOT NULL,
    RMT_FLAG  INTEGER        NOT NULL,
    TXT_FLAG  TEXT,
    CONSTRAINT PK_GN_DLOGF PRIMARY KEY (COD_EMPR, RMT_FLAG)
);

-- Sequence counters: highest number handed out per company and table. The column order is
-- part of the contract (the library inserts without a column list). One row per company and
-- table: a second row for the same pair is refused rather than left to shadow the first.
CREATE TABLE GN_CORMT (
    COD_EMPR  SMALLINT       NOT NULL,
    NOM_TABL  VARCHAR(30)    NOT NULL,
    RMT_MAXI  INTEGER,
    CONSTRAINT PK_GN_CORMT PRIMARY KEY (COD_EMPR, NOM_TABL)
);

-- Countries.
CREATE TABLE gn_paise (
    cod_pais  SMALLINT       NOT NULL,
    nom_pais  VARCHAR(40)    NOT NULL,
    abr_pais  VARCHAR(8),
    ind_pais  INTEGER,
    cod_mone  SMALLINT,
    act_usua  VARCHAR(8),
    act_hora  TEXT,
    act_esta  CHAR(1),
    CONSTRAINT pk_gn_paise PRIMARY KEY (cod_pais)
);

-- Political divisions: a department row has cod_mpio 0, a municipality row cod_loca 0.
CREATE TABLE gn_divip (
    cod_pais  SMALLINT       NOT NULL,
    cod_dpto  SMALLINT       NOT NULL,
    cod_mpio  SMALLINT       NOT NULL,
    cod_loca  SMALLINT       NOT NULL,
    nom_mpio  VARCHAR(30)    NOT NULL,
    CONSTRAINT pk_gn_divip PRIMARY KEY (cod_pais, cod_dpto, cod_mpio, cod_loca)
);
