-- Tables of the library database (VANTRELLib.mdb).
-- Key texts of the dictionary (file, sheet, table and field names, codes) compare without regard to case.

CREATE TABLE tDataTableList (
  sTableName    TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  sTaskCode     TEXT COLLATE NOCASE,
  sModuleCode   TEXT COLLATE NOCASE,
  sContentCode  TEXT COLLATE NOCASE,
  sDataTypeCode TEXT COLLATE NOCASE,
  sOtherCode    TEXT COLLATE NOCASE,
  iTableID      INTEGER
);

CREATE TABLE tDescribeCell (
  sFileName   TEXT COLLATE NOCASE NOT NULL,
  iSheetIndex INTEGER NOT NULL,
  sSheetName  TEXT COLLATE NOCASE,
  sTableName  TEXT COLLATE NOCASE,
  iFixedTable INTEGER,
  sFieldName  TEXT COLLATE NOCASE,
  iRow        INTEGER,
  iCol        INTEGER,
  iTitle      INTEGER DEFAULT 0,
  sFormat     TEXT,
  sControl    TEXT,
  iSave       INTEGER DEFAULT 1,
  iChangeStr  INTEGER DEFAULT 0
);
CREATE INDEX ixDescribeCellSheet ON tDescribeCell (sFileName, iSheetIndex);
CREATE INDEX ixDescribeCellTable ON tDescribeCell (sTableName);

CREATE TABLE tDescribeCellPrint (
  sFileName   TEXT COLLATE NOCASE NOT NULL,
  iSheetIndex INTEGER NOT NULL,
  sSheetName  TEXT COLLATE NOCASE,
  sTableName  TEXT COLLATE NOCASE,
  iFixedTable INTEGER,
  sFieldName  TEXT COLLATE NOCASE,
  iRow        INTEGER,
  iCol        INTEGER,
  iTitle      INTEGER DEFAULT 0,
  sFormat     TEXT,
  sControl    TEXT,
  iSave       INTEGER DEFAULT 1,
  iChangeStr  INTEGER DEFAULT 0
);
CREATE INDEX ixDescribeCellPrintSheet ON tDescribeCellPrint (sFileName, iSheetIndex);
CREATE INDEX ixDescribeCellPrintTable ON tDescribeCellPrint (sTableName);

CREATE TABLE tSheetSetupCell (
  sFileName        TEXT COLLATE NOCASE NOT NULL,
  iSheetIndex      INTEGER NOT NULL,
  sSheetName       TEXT COLLATE NOCASE,
  sActiveTableName TEXT COLLATE NOCASE,
  sFullChineseName TEXT,
  sDateTypeCode    TEXT COLLATE NOCASE,
  iTop             INTEGER,
  iLeft            INTEGER,
  iBottom          INTEGER,
  iRight           INTEGER,
  iTitleStartRow   INTEGER,
  iTitleEndRow     INTEGER,
  iStartRow        INTEGER,
  iEndRow          INTEGER,
  iRowCount        INTEGER,
  iOriental        INTEGER,
  PRIMARY KEY (sFileName, iSheetIndex)
);

CREATE TABLE tSheetSetupCellPrint (
  sFileName        TEXT COLLATE NOCASE NOT NULL,
  iSheetIndex      INTEGER NOT NULL,
  sSheetName       TEXT COLLATE NOCASE,
  sActiveTableName TEXT COLLATE NOCASE,
  sFullChineseName TEXT,
  sDateTypeCode    TEXT COLLATE NOCASE,
  iTop             INTEGER,
  iLeft            INTEGER,
  iBottom          INTEGER,
  iRight           INTEGER,
  iTitleStartRow   INTEGER,
  iTitleEndRow     INTEGER,
  iStartRow        INTEGER,
  iEndRow          INTEGER,
  iRowCount        INTEGER,
  iOriental        INTEGER,
  sPrintFlag       TEXT,
  iPrintIndex      INTEGER,
  PRIMARY KEY (sFileName, iSheetIndex)
);

CREATE TABLE tHelp (
  sFileName     TEXT COLLATE NOCASE,
  iTextFlag     INTEGER,
  iSheetIndex   INTEGER,
  sDataTypeCode TEXT COLLATE NOCASE,
  sModuleCode   TEXT COLLATE NOCASE,
  sTaskCode     TEXT COLLATE NOCASE,
  sContentID    TEXT,
  sContent      TEXT,
  sColor        TEXT
);

CREATE TABLE tTransferCtrl (
  sFileName  TEXT COLLATE NOCASE,
  sSheetName TEXT COLLATE NOCASE,
  sFieldName TEXT COLLATE NOCASE,
  sValue     TEXT,
  iValue     INTEGER
);

CREATE TABLE tRegion (
  sRegionID   TEXT NOT NULL PRIMARY KEY,
  sRegionName TEXT NOT NULL UNIQUE
);

CREATE TABLE tWordList (
  sName  TEXT COLLATE NOCASE,
  sValue TEXT,
  iLevel INTEGER
);

CREATE TABLE tRelation (
  iVerifyNo    INTEGER NOT NULL PRIMARY KEY,
  sVerifyType  TEXT COLLATE NOCASE,
  sTableName   TEXT COLLATE NOCASE,
  sRelations   TEXT,
  sCondition   TEXT,
  sExplanation TEXT
);

-- Which rule applies to which data type and module; a table so that rules can be listed per use.
CREATE TABLE tRelationUse (
  iVerifyNo        INTEGER NOT NULL,
  iVerifyIntension INTEGER NOT NULL DEFAULT 0,
  iProjIDLevel     INTEGER NOT NULL DEFAULT 1,
  sProjType        TEXT COLLATE NOCASE,
  sModuleCode      TEXT COLLATE NOCASE
);

CREATE VIEW vRelation AS
  SELECT u.iVerifyNo, u.iVerifyIntension, r.sTableName, u.iProjIDLevel, u.sProjType, u.sModuleCode
  FROM tRelationUse u JOIN tRelation r ON r.iVerifyNo = u.iVerifyNo;

CREATE TABLE tDescribeSearch (
  sFileName    TEXT COLLATE NOCASE,
  iSheetIndex  INTEGER,
  iRow         INTEGER,
  iCol         INTEGER,
  sTableName   TEXT COLLATE NOCASE,
  sFieldName   TEXT COLLATE NOCASE,
  sValueType   TEXT,
  sOperate     TEXT,
  sUnusedValue TEXT
);

CREATE TABLE tDescribeSearchResult (
  sFileName  TEXT COLLATE NOCASE,
  iID        INTEGER,
  sTableName TEXT COLLATE NOCASE,
  sFieldName TEXT COLLATE NOCASE,
  sAliasName TEXT,
  sMemo      TEXT,
  iShowFlag  INTEGER
);

CREATE TABLE tServerItems (
  sServerAddr TEXT
);

CREATE TABLE tServerSetup (
  sServerAddr TEXT
);
