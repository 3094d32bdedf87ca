#pragma once
// The project record: the fields of one tProjInfo row and the rules by which a project is added,
// changed or deleted in the current workbook and acceptance year.
//
// Result codes of AddProjComplete and ModifyProjComplete: 1 done; -1 the ID is not 8..22 characters;
// -2 duplicate ID (or a conflict with a reported parent or with base-level data when changing);
// -3 a level rule failed; -4 a base-level rule failed; -6 (add only) an ancestor is reported in
// module "N". Every refusal except -1 has already shown its error box.
//
// The record catches no errors: a failing statement has been logged by the execution operation and
// passes to the caller. Add, modify and delete each run in one transaction; the report documents
// are moved or removed last, and put back when the transaction does not commit, so database and
// documents always agree.

#include "Database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The first and last year of expenditure of a base project in the acceptance year, from its year
// rows; nothing while it has none. The editor shows them, the administration tree lists them, and a
// changed period is applied against them.
struct YearSpan {
    int first = 0;
    int last = 0;
};
std::optional<YearSpan> yearSpanOf(const QString& sProjID);
// The years a budget period lies in: the project editor offers them as its start and end years, so
// no project holds more year rows than the longest period has.
constexpr int kFirstBudgetYear = 2008;
constexpr int kLastBudgetYear = 2020;
constexpr int kMaxBudgetYears = kLastBudgetYear - kFirstBudgetYear + 1;

class TProjInfo {
public:
    TProjInfo(const QString& s_OldProjID, const QString& s_ProjID, const QString& s_ProjName, int i_Year,
              const QString& s_ProjLevel, const QString& s_ProjIDZX, int i_BaseFlag, int i_StartYear, int i_EndYear,
              const QString& s_ClassLevel, int i_ClassPeriodFlag, int i_ClassPeriodYear, int i_ClassPeriodMonth);
    explicit TProjInfo(const QString& s_ProjID);
    ~TProjInfo();
    TProjInfo(const TProjInfo&) = delete;
    TProjInfo& operator=(const TProjInfo&) = delete;

    QString sOldProjID;
    QString sProjID;
    QString sProjName;
    int iYearLX = 0;
    QString sProjIDZX;
    int iBaseFlag = 0;
    QString sProjLevel;
    QString sClassLevel;
    int iClassPeriodFlag = 0;
    int iClassPeriodYear = 0;
    int iClassPeriodMonth = 0;
    int iStartYear = 0;
    int iEndYear = 0;

    void SetOriginalProjID(const QString& sID) { sOriginalProjID = sID; }
    void SetOriginalBaseFlag(int iFlag) { iOriginalBaseFlag = iFlag; }
    void SetProjYear(int i_StartYear, int i_EndYear);

    int AddProjComplete();
    int ModifyProjComplete();
    // 1 when the project and its subtree are gone; 0 (nothing done) for an ID of another length.
    int DeleteProjComplete();

    // Rules.
    int VerifyProjInfo() const;
    int IsDuplicate();
    int CheckProjLevel();
    int CheckProjLevelUp(const QString& sID);
    int CheckProjLevelDown(const QString& sID);
    int CheckProjLevelToModify();
    int CheckBaseLevel();
    int CheckProjOrParentExist();
    int IsReported(const QString& sID, const QString& sModuleCodeValue);

    // Steps (1, or the error passes on).
    int AddProjInfo();
    int AddProjYear();
    int AddProjYearRange(int iFirstYear, int iLastYear);
    int UpdateDataStatus();
    int ModifyProjInfo();
    int ModifyProjYear();
    int ModifyReportStatus();
    int DeleteYearData(const QString& sCondition, const QVariantList& params);

    // Project codes.
    static QString GetParentProjID(const QString& sId);
    static QString GetProjTypeByID(const QString& sID);
    static int GetChildProjIDLength(const QString& sID);
    static int GetChildProjIDLength(int iLength);

private:
    bool isChanging() const { return !sOriginalProjID.isEmpty(); }
    bool idChanges() const { return isChanging() && sOriginalProjID != sProjID; }
    // The ID that a stored ID of the edited subtree will have after the change.
    QString newFormOf(const QString& storedID) const;
    // Names of the statement tables from the library database (optionally of some data types).
    QStringList statementTables(const QStringList& dataTypeCodes = {}) const;
    bool hasRows(const QString& sql, const QVariantList& params);
    // The steps of ModifyProjComplete (ProjInfo.cpp).
    int refusedIdChange();
    bool parentReportedAnywhere();
    bool baseDataWouldNest();
    QList<std::pair<QString, QString>> plannedDocumentMoves();
    int countOf(const QString& sql, const QVariantList& params);

    QString sSql;
    vantrel::db::DataSet rsTemp;
    QString sOriginalProjID;
    int iOriginalBaseFlag = 0;
};
