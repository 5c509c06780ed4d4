-- SPDX-License-Identifier: Apache-2.0
-- Zelmor payroll accounting interface and general process library: SQL Server schema
-- (reference DDL; run with sqlcmd -i schema-mssql.sql on the target database).
-- Date-times are DATETIME2 without offset; texts are Unicode; RMT_ERRO of GN_DLOGE is an
-- IDENTITY because the log's insert leaves the row number to the server on SQL Server.

-- Companies. BMP_REPO is the logo printed on the reports.
CREATE TABLE GN_EMPRE (
    COD_EMPR  SMALLINT       NOT NULL,
    NOM_EMPR  NVARCHAR(100)  NOT NULL,
    NIT_EMPR  NVARCHAR(20)   NOT NULL,
    PAI_EMPR  SMALLINT,
    BMP_REPO  VARBINARY(MAX),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_GN_EMPRE PRIMARY KEY (COD_EMPR)
);

-- Payroll concepts.
CREATE TABLE NM_CONCE (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_CONC  SMALLINT       NOT NULL,
    NOM_CONC  NVARCHAR(40)   NOT NULL,
    ABR_CONC  NVARCHAR(20),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_NM_CONCE PRIMARY KEY (COD_EMPR, COD_CONC)
);

-- Process identifications (what kind of payroll run produced a movement).
CREATE TABLE NM_NCIPR (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_IPRO  SMALLINT       NOT NULL,
    NOM_IPRO  NCHAR(40)      NOT NULL,
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_NM_NCIPR PRIMARY KEY (COD_EMPR, COD_IPRO)
);

-- Cost centres.
CREATE TABLE GN_CCOST (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_CCOS  SMALLINT       NOT NULL,
    NOM_CCOS  NCHAR(90)      NOT NULL,
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_GN_CCOST PRIMARY KEY (COD_EMPR, COD_CCOS)
);

-- Payroll types; NM_NCMOV.CAM_RELA holds the code as text.
CREATE TABLE NM_TNOMI (
    COD_EMPR  SMALLINT       NOT NULL,
    COD_TNOM  SMALLINT       NOT NULL,
    NOM_TNOM  NCHAR(40)      NOT NULL,
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_NM_TNOMI PRIMARY KEY (COD_EMPR, COD_TNOM)
);

-- Payroll accounting movements. TIP_CONT: N payroll, S social security, A contributions,
-- P provisions. NAT_TRAN: D debit, C credit. RMT_MOVI is a surrogate key assigned by the
-- database, so loaders may leave it out.
CREATE TABLE NM_NCMOV (
    RMT_MOVI  INT            IDENTITY(1,1) NOT NULL,
    COD_EMPR  SMALLINT       NOT NULL,
    TIP_CONT  NCHAR(1)       NOT NULL,
    CCO_RELA  NVARCHAR(30),
    COD_CUEN  NVARCHAR(30)   NOT NULL,
    SUB_CUE1  NVARCHAR(20),
    VAL_TRAN  NUMERIC(18,2)  NOT NULL,
    NAT_TRAN  NCHAR(1)       NOT NULL,
    COD_TREL  NVARCHAR(30),
    FEC_PROC  DATETIME2(3)   NOT NULL,
    COD_CONC  SMALLINT       NOT NULL,
    COD_IPRO  SMALLINT       NOT NULL,
    OBS_ERVA  NVARCHAR(250),
    NRO_DOCU  NVARCHAR(20),
    COD_CCOS  SMALLINT       NOT NULL,
    CAM_RELA  NCHAR(20),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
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
    IDE_CORR  NVARCHAR(40)    NOT NULL,
    COD_EMPR  SMALLINT        NOT NULL,
    FEC_INIC  DATETIME2(3)    NOT NULL,
    FEC_FINA  DATETIME2(3)    NOT NULL,
    HOR_INIC  DATETIME2(3)    NOT NULL,
    HOR_FINA  DATETIME2(3)    NOT NULL,
    COD_USUA  NVARCHAR(64),
    NOM_MAQU  NVARCHAR(255),
    VER_PROG  NVARCHAR(20),
    EST_CORR  NVARCHAR(10)    NOT NULL,
    PAG_CODI  NVARCHAR(20),
    SEP_DECI  NCHAR(1),
    NRO_LINE  INT             NOT NULL,
    NRO_OMIT  INT             NOT NULL,
    SHA_ARCH  NCHAR(64),
    HUE_GRUP  NCHAR(64),
    NOM_ARCH  NVARCHAR(1000),
    DET_CODI  NVARCHAR(MAX),
    DAT_GRUP  NVARCHAR(MAX),
    MOT_OMIT  NVARCHAR(MAX),
    TXT_ERRO  NVARCHAR(MAX),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_NM_HINTE PRIMARY KEY (IDE_CORR)
);
CREATE INDEX IX_NM_HINTE_SHA ON NM_HINTE (SHA_ARCH);
-- The window's and the overlap warning's list: a company's runs, newest first.
CREATE INDEX IX_NM_HINTE_EMPR ON NM_HINTE (COD_EMPR, HOR_FINA);

-- Program master.
CREATE TABLE GN_PROGR (
    COD_PROG  NCHAR(8)       NOT NULL,
    NOM_PROG  NVARCHAR(60),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_GN_PROGR PRIMARY KEY (COD_PROG)
);

-- Error log detail. Without the write cache one row per log session and thread collects
-- the entries; with it every entry is a row. RMT_ERRO is numbered by the database when
-- the insert leaves it out.
CREATE TABLE GN_DLOGE (
    ACT_USUA  NVARCHAR(8)    NOT NULL,
    ACT_HORA  DATETIME2(3)   NOT NULL,
    ACT_ESTA  NCHAR(1)       NOT NULL,
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_LOGP  INT            NOT NULL,
    COD_USUA  NCHAR(8)       NOT NULL,
    COD_PROG  NCHAR(8)       NOT NULL,
    FEC_PROC  DATETIME2(3)   NOT NULL,
    RMT_ERRO  INT            IDENTITY(1,1) NOT NULL,
    RMT_THRD  INT            NOT NULL,
    TXT_ERRO  NVARCHAR(MAX),
    CONSTRAINT PK_GN_DLOGE PRIMARY KEY (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_ERRO, RMT_THRD)
);
CREATE INDEX IX_GN_DLOGE_SESI ON GN_DLOGE (COD_EMPR, RMT_LOGP, RMT_THRD);

-- Error log header, one row per log session.
CREATE TABLE GN_LOGPR (
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_LOGP  INT            NOT NULL,
    COD_USUA  NCHAR(8)       NOT NULL,
    COD_PROG  NCHAR(8)       NOT NULL,
    FEC_PROC  DATETIME2(3),
    HOR_INIC  DATETIME2(3),
    HOR_FINA  DATETIME2(3),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_GN_LOGPR PRIMARY KEY (COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG)
);

-- Record of a process run.
CREATE TABLE GN_RGPRO (
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_IPRO  INT            NOT NULL,
    COD_USUA  NCHAR(8)       NOT NULL,
    COD_PROG  NCHAR(8)       NOT NULL,
    FEC_PROC  DATETIME2(3),
    HOR_INIC  DATETIME2(3),
    HOR_FINA  DATETIME2(3),
    ACT_USUA  NVARCHAR(8),
    ACT_HORA  DATETIME2(3),
    ACT_ESTA  NCHAR(1),
    CONSTRAINT PK_GN_RGPRO PRIMARY KEY (COD_EMPR, RMT_IPRO, COD_USUA, COD_PROG)
);

-- Flags of a process run, numbered per company through GN_CORMT.
CREATE TABLE GN_DLOGF (
    ACT_USUA  NVARCHAR(8)    NOT NULL,
    ACT_HORA  DATETIME2(3)   NOT NULL,
    ACT_ESTA  NCHAR(1)       NOT NULL,
    COD_EMPR  SMALLINT       NOT NULL,
    RMT_LOGP  INT            NOT NULL,
    COD_USUA  NCHAR(8)       NOT NULL,
    COD_PROG  NCHAR(8)       NOT NULL,
    FEC_PROC  DATETIME2(3)   NOT NULL,
    RMT_FLAG  INT            NOT NULL,
    TXT_FLAG  NVARCHAR(4000),
    CONSTRAINT PK_GN_DLOGF PRIMARY KEY (COD_EMPR, RMT_FLAG)
);

-- Sequence counters: highest number handed out per company and table. The column order is
-- part of the contract (the library inserts without a column list). One row per company and
-- table: a second row for the same pair is refused rather than left to shadow the first.
CREATE TABLE GN_CORMT (
    COD_EMPR  SMALLINT       NOT NULL,
    NOM_TABL  NVARCHAR(30)   NOT NULL,
    RMT_MAXI  INT,
    CONSTRAINT PK_GN_CORMT PRIMARY KEY (COD_EMPR, NOM_TABL)
);

-- Countries.
CREATE TABLE gn_paise (
    cod_pais  SMALLINT       NOT NULL,
    nom_pais  NVARCHAR(40)   NOT NULL,
    abr_pais  NVARCHAR(8),
    ind_pais  INT,
    cod_mone  SMALLINT,
    act_usua  NVARCHAR(8),
    act_hora  DATETIME2(3),
    act_esta  NCHAR(1),
    CONSTRAINT pk_gn_paise PRIMARY KEY (cod_pais)
);

-- Political divisions: a department row has cod_mpio 0, a municipality row cod_loca 0.
CREATE TABLE gn_divip (
    cod_pais  SMALLINT       NOT NULL,
    cod_dpto  SMALLINT       NOT NULL,
    cod_mpio  SMALLINT       NOT NULL,
    cod_loca  SMALLINT       NOT NULL,
    nom_mpio  NVARCHAR(30)   NOT NULL,
    CONSTRAINT pk_gn_divip PRIMARY KEY (cod_pais, cod_dpto, cod_mpio, cod_loca)
);
