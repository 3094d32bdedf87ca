-- Project views of the workbook database. Run after the statement tables exist.
-- Unit name and manager come from 表1 of the income and expenditure module (C03 承担单位名称,
-- C18 项目（课题）负责人), the base table (E) first, else the summary table (D).

CREATE VIEW vProjInfo AS
SELECT p.sProjID AS sProjID, p.sOldProjID AS sOldProjID, p.sProjName AS sProjName, p.iYearLX AS iYearLX,
       p.iBaseFlag AS iBaseFlag, p.sProjIDZX AS sProjIDZX,
       COALESCE((SELECT z.sProjName FROM tZXInfo z WHERE z.sProjID = p.sProjIDZX), '') AS sProjNameZX,
       COALESCE((SELECT e.C03 FROM tBNDE01 e WHERE e.sProjID = p.sProjID AND e.iYear = 0),
                (SELECT d.C03 FROM tBNDD01 d WHERE d.sProjID = p.sProjID AND d.iYear = 0), '') AS sUnitName,
       COALESCE((SELECT e.C18 FROM tBNDE01 e WHERE e.sProjID = p.sProjID AND e.iYear = 0),
                (SELECT d.C18 FROM tBNDD01 d WHERE d.sProjID = p.sProjID AND d.iYear = 0), '') AS sManager,
       COALESCE((SELECT s.sDataStatus FROM tDataStatus s WHERE s.sProjID = p.sProjID AND s.iYearLX = p.iYearLX
                 AND s.sTaskCode = 'B' AND s.sModuleCode = 'N'), '0000000000') AS sDataStatusN,
       COALESCE((SELECT s.sDataStatus FROM tDataStatus s WHERE s.sProjID = p.sProjID AND s.iYearLX = p.iYearLX
                 AND s.sTaskCode = 'B' AND s.sModuleCode = 'M'), '0000000000') AS sDataStatusM,
       COALESCE((SELECT s.sDataStatus FROM tDataStatus s WHERE s.sProjID = p.sProjID AND s.iYearLX = p.iYearLX
                 AND s.sTaskCode = 'B' AND s.sModuleCode = 'P'), '0000000000') AS sDataStatusP
FROM tProjInfo p;

CREATE VIEW vProjInfoWithYear AS
SELECT v.*,
       (SELECT MIN(y.iYear) FROM tProjYear y WHERE y.sProjID = v.sProjID AND y.iYearLX = v.iYearLX) AS iMinYear,
       (SELECT MAX(y.iYear) FROM tProjYear y WHERE y.sProjID = v.sProjID AND y.iYearLX = v.iYearLX) AS iMaxYear,
       COALESCE((SELECT s.fReportDate FROM tDataStatus s WHERE s.sProjID = v.sProjID AND s.iYearLX = v.iYearLX
                 AND s.sTaskCode = 'B' AND s.sModuleCode = 'N'), 0) AS fReportDateN,
       COALESCE((SELECT s.fReportDate FROM tDataStatus s WHERE s.sProjID = v.sProjID AND s.iYearLX = v.iYearLX
                 AND s.sTaskCode = 'B' AND s.sModuleCode = 'M'), 0) AS fReportDateM,
       COALESCE((SELECT s.fReportDate FROM tDataStatus s WHERE s.sProjID = v.sProjID AND s.iYearLX = v.iYearLX
                 AND s.sTaskCode = 'B' AND s.sModuleCode = 'P'), 0) AS fReportDateP
FROM vProjInfo v;

-- One row per project and year to audit: the whole period (iYear 0) and every year of a base unit.
CREATE VIEW vProjYear AS
SELECT p.sProjID AS sProjID, 0 AS iYear, p.iYearLX AS iYearLX, p.iBaseFlag AS iBaseFlag FROM tProjInfo p
UNION
SELECT y.sProjID, y.iYear, y.iYearLX, p.iBaseFlag FROM tProjYear y
JOIN tProjInfo p ON p.sProjID = y.sProjID AND p.iYearLX = y.iYearLX;
