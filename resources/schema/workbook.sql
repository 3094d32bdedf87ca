-- Project tables of the workbook database (VANTRELdb.mdb).
-- Statement tables and the summary views are added by the generator from tables.txt and views.

CREATE TABLE tProjInfo (
  sOldProjID       TEXT,
  sProjID          TEXT NOT NULL CHECK (length(sProjID) <= 22),
  sProjName        TEXT,
  iYearLX          INTEGER NOT NULL,
  sProjIDZX        TEXT,
  iBaseFlag        INTEGER DEFAULT 0,
  sClassLevel      TEXT CHECK (length(sClassLevel) <= 10),
  iClassPeriodFlag INTEGER,
  iClassPeriodYear INTEGER,
  iClassPeriodMonth INTEGER,
  PRIMARY KEY (sProjID, iYearLX)
);

CREATE TABLE tProjYear (
  sProjID TEXT NOT NULL,
  iYear   INTEGER NOT NULL,
  iYearLX INTEGER NOT NULL,
  PRIMARY KEY (sProjID, iYear, iYearLX)
);

CREATE TABLE tDataStatus (
  sProjID     TEXT NOT NULL,
  iYearLX     INTEGER NOT NULL,
  sTaskCode   TEXT COLLATE NOCASE NOT NULL DEFAULT 'B',
  sModuleCode TEXT COLLATE NOCASE,
  sDataStatus TEXT DEFAULT '0000000000',
  fReportDate REAL,
  PRIMARY KEY (sProjID, iYearLX, sTaskCode, sModuleCode)
);

CREATE TABLE tWorkBookYear (
  iYearLX INTEGER
);

CREATE TABLE tZXInfo (
  sProjID   TEXT NOT NULL PRIMARY KEY,
  sProjName TEXT
);

CREATE TABLE tLogs (
  sProjID  TEXT,
  fLogDate REAL,
  sUser    TEXT,
  sAction  TEXT
);
