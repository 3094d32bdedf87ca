#pragma once
// The common service object: one hidden instance created at start-up whose methods every window
// calls. Its methods are defined in one source file per concern (Common*.cpp).

#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
namespace vantrel::sheet {
class TCell;
}
namespace vantrel::document {
class TOfficeControl;
}

class TCommon : public QWidget {
    Q_OBJECT
public:
    explicit TCommon(QWidget* parent = nullptr);
    ~TCommon() override;

    // --- SQL execution, error log, temporary files, text helpers (CommonBasics.cpp) ---
    // Run one statement on the user (or library) database; a failure is logged with the statement
    // and raised again. The overloads with parameters bind every value (texts stay texts).
    void ExecSQLCommand(const QString& sSQL);
    void ExecSQLCommand(const QString& sSQL, const QVariantList& params);
    void ExecSQLCommandLib(const QString& sSQL);
    // Closes the dataset, runs the query on the dataset's own connection; a failure is logged and
    // raised again with the dataset left closed.
    void ExecSQLQuery(vantrel::db::DataSet& DataSet, const QString& sSQL);
    void ExecSQLQuery(vantrel::db::DataSet& DataSet, const QString& sSQL, const QVariantList& params);
    // The same for a query read forward once (many rows): `rows` stands on the first row.
    void ExecSQLQuery(vantrel::db::Connection& connection, std::optional<vantrel::db::RowReader>& rows, const QString& sSQL,
                      const QVariantList& params);
    void RecordClientError(const QString& sUserID, const QString& sFuncName, const QString& sErrMsg);
    QString GetRandomFileName();
    QString GetTempFileName(const QString& sFileName);
    void DeleteTempFile(const QString& sPath, const QString& sUserName);
    static QString ChangeString(const QString& sString);
    static bool CheckString(const QString& sString);
    static QString TakeInvertedComma(const QString& sString);
    static QString GetStrInBrackets(const QString& s);
    static QString GetStrOutBrackets(const QString& s);
    static QString ModifyString(const QString& sString, int iPos, const QString& sModifyValue);
    int BinToDec(const QString& sBinary);
    void CreateHelp(const QString& sFileName, int iTextFlag, int iSheetIndex, QTextEdit* lsbHelp,
                    const QString& sDataTypeCode, const QString& sModuleCode, const QString& sTaskCode);
    void UnZipPromptForOverwrite(bool& OverWriteIt, int iFileIndex, const QString& sFileName);

    // --- Workbook year (CommonWorkbook.cpp) ---
    // The acceptance year stored in a workbook's database, as decimal text; empty when the database
    // file is missing or holds no year. Uses a connection of its own; errors are logged and shown.
    QString GetWorkBookYear(const QString& sWorkBook);
    // Replaces the stored year (one row) in one transaction; a missing database does nothing.
    // Errors are logged and shown. True when the year was written.
    bool SetWorkBookYear(const QString& sWorkBook, int iYearLX);

    // --- Project tree and project codes (CommonTree.cpp) ---
    // Node data of a project tree: StringData (project ID; "0" for the root "汇总数据"), StringData2
    // (the year of a year node, else empty) and the picture index (TreeIcons.h).
    static constexpr int StringDataRole = Qt::UserRole;
    static constexpr int StringData2Role = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;
    static QString NodeStringData(const QTreeWidgetItem* node);
    static QString NodeStringData2(const QTreeWidgetItem* node);
    static int NodeImageIndex(const QTreeWidgetItem* node);
    static void SetNodeImageIndex(QTreeWidgetItem* node, int imageIndex);
    // The node at `index` in the tree's whole node list (top to bottom, depth first); nullptr beyond.
    static QTreeWidgetItem* TreeNodeAt(QTreeWidget* UnitTree, int index);

    // Rebuilds the tree of the acceptance year giYearLX; iShowYear 1 adds the year nodes under base
    // projects; sModuleCode chooses whose status marks projects as reported (empty: none).
    void RefreshUnitTree(QTreeWidget* UnitTree, int iShowYear, const QString& sTaskCode, const QString& sModuleCode);
    // Index in the whole node list of the first node of the project; 0 when there is none.
    int FindTreeNode(QTreeWidget* UnitTree, const QString& sProjID);
    // What a node must also satisfy to be found (a year, a caption); empty: nothing more.
    using NodeCondition = std::function<bool(const QTreeWidgetItem*)>;
    // The first node of the whole node list (top to bottom, depth first) that `matches` accepts;
    // nullptr when none does (or without a tree).
    static QTreeWidgetItem* FindTreeItem(QTreeWidget* UnitTree, const NodeCondition& matches);
    // The first node whose project ID is sProjID and that `alsoMatches` accepts; nullptr when none.
    // A project's year nodes carry its ID after it, so without a condition the project node is found.
    static QTreeWidgetItem* FindProjectNode(QTreeWidget* UnitTree, const QString& sProjID, const NodeCondition& alsoMatches = {});
    // Position of the project node's parent among its own siblings; 0 when not found or top level.
    void FindSuperiorTreeNode(QTreeWidget* UnitTree, const QString& sProjID, int& iResult);
    static QString GetParentProjID(const QString& sProjID);
    static QString GetProjTypeByID(const QString& sID);
    // Level letter of a project ID: "A" for the root "0" and 8 characters, "B" 11, "C" 14, "D" 18,
    // "E" 22; empty for any other length.
    static QString GetLevelLetter(const QString& sProjID);
    // Data type letter "A", "D", "E", "F" or "X"; a failing query is raised to the caller.
    QString GetDataTypeCodeFromProjID(const QString& sProjID, int iYear);
    // iBaseFlag of the project's first tProjInfo row (any year); 0 without a row.
    int GetBaseFlag(const QString& sProjID);
    static int GetIconIndex(const QString& sDataStatus);

private:
    QTreeWidgetItem* FindParentTreeNode(QTreeWidget* UnitTree, const QString& sProjID,
                                        const std::vector<QTreeWidgetItem*>& added);

public:

    // --- Status string (CommonStatus.cpp) ---
    // Positions (1-based) of the ten-character status string; the others stay "0".
    static constexpr int StatusTextAudited = 1;
    static constexpr int StatusCellAudited = 2;
    static constexpr int StatusReported = 5;
    static constexpr int StatusYearDetailChanged = 9;
    // A stored status string padded with "0" to ten characters (or to iMinLength when longer).
    static QString PaddedDataStatus(const QString& sDataStatus, int iMinLength = 10);
    // iResult: 1 success, -1 failure (logged). A missing row is created as "0000000000".
    void GetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode, int iIndex,
                            QString& sStatusChar, int& iResult);
    void SetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode, int iIndex,
                            const QString& sStatusChar, int& iResult);
    // The same for a caller that must know why a change failed: the error is raised to the caller.
    // A failing statement is logged already by the statement execution, as every statement is; a
    // position, character or module code out of range is raised without a log.
    void WriteDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode, int iIndex,
                              const QString& sStatusChar);
    void GetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                            QString& sStatusString, int& iResult);
    void SetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                            const QString& sStatusString, int& iResult);

    // --- Statement binding through the cell dictionary (CommonBinding.cpp) ---
    // sDictTableName: "tDescribeCell" (workspaces) or "tDescribeCellPrint" (print dialogs); iYear: the
    // year of a year node, else 0; iRowCount: the rows now in the sheet's floating area (0 without).
    // The load fills sheet iSheetIndex of Cell1 (a missing fixed record is created); errors are
    // logged and shown.
    void GetTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                       int iRowCount, int iSheetIndex, vantrel::sheet::TCell* Cell1);
    // Stores the sheet in one transaction (a savepoint inside a caller's transaction): all or
    // nothing. False after an error, which is logged and shown.
    bool SaveTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                        int iRowCount, int iSheetIndex, vantrel::sheet::TCell* Cell1);
    // The text of a code (empty when none) and the code of a text (-1 when none), from tTransferCtrl.
    QString GetStringFromData(const QString& sFileName, const QString& sSheetName, const QString& sTableName,
                              const QString& sFieldName, int iValue);
    int GetDataFromString(const QString& sFileName, const QString& sSheetName, const QString& sTableName,
                          const QString& sFieldName, const QString& sValue);
    // 5 locks every cell of every sheet; other values open the dictionary's input cells of the
    // template gsTaskCode + gsModuleCode + cUserType + ".cll" (coded cells offer only their list).
    void SetCellReadOnly(int ReadOnlySign, const QString& cUserType, vantrel::sheet::TCell* Cell1);
    // Inserts iRowCount rows formatted like iFormatRow after iStartRow (current sheet), renumbers column 1.
    void AppendRowEx(int iStartRow, int iRowCount, int iFormatRow, int iCurrentRecord, vantrel::sheet::TCell* Cell1);
    // Deletes the selected rows inside the floating area (rows iBeginRow + 1 .. iBeginRow + iCurrentRecords).
    void DeleteRows(int iBeginRow, int iCurrentRecords, vantrel::sheet::TCell* Cell1);
    void SortSeries(int iSeriesCol, int iSeriesStartRow, int iSeriesEndRow, int iSheetIndex, vantrel::sheet::TCell* Cell1);
    // Rounds a just-edited number to the cell's 1 or 2 decimals, half away from zero.
    void SetCellDigitalControl(int iSelectCol, int iSelectRow, int iCurSheet, vantrel::sheet::TCell* Cell1);
    void AutoSetRowHeight(int iBeginRow, int iRowCount, vantrel::sheet::TCell* Cell1);

    // --- Check codes and bar codes (CommonCheckCode.cpp) ---
    // The initial CRC register of check codes and bar codes: plain CRC-32, the same everywhere, for good.
    static constexpr quint32 CheckCodeSeed = 0xFFFFFFFFu;
    static void MakeTable(std::array<quint32, 256>& table);
    // CRC-32 over the low bytes of the text's UTF-16 code units, from the register Seed; 8 hex digits.
    static QString GetCRC32Str(const QString& s, quint32 Seed);
    // Project ID + "_" + yyyy-MM-dd + "*" + hh:mm:ss of a report time (day number).
    static QString ReportTimeText(const QString& sProjID, double fDateTime);
    // " *" + 8 hex digits + four blanks; empty for a report time of 0.
    QString GetReportPrintCheckCode(const QString& sProjID, double fDateTime);
    // Task + module + 8 hex digits for a reported project, else "BP00000000"; a failing query is raised.
    QString GetBarCode(const QString& sProjID, const QString& sModuleCode);
    // The standard CRC-32 of a file's bytes, at least 6 upper-case hex digits ("000000" when unreadable).
    static QString GetCRC32File(const QString& sFileName);

    // --- Report documents (CommonDocuments.cpp) ---
    // The document folder of a module, "UserData/<workbook>/DOC/<module>/" (only the module code is used).
    static QString GetTextFileDir(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode);
    // The report document of a project and module: folder + module + "_" + ID + ".DOC" (one spelling everywhere).
    static QString GetTextFileName(const QString& sProjID, const QString& sBookMark, const QString& sTaskCode,
                                   const QString& sModuleCode);
    // The module's empty template "InitData/<module>Empty.DOC".
    static QString GetEmptyTextFileName(const QString& sModuleCode);
    // Operations on a document control. They log their errors ("COMMON", "TCommon.<name>") and return
    // false; ntkoSetFooter raises them, after putting the document's protection back as it was.
    bool ntkoInit(vantrel::document::TOfficeControl* ntko1);
    bool ntkoFullScreen(vantrel::document::TOfficeControl* ntko1, bool bFullScreen);
    // Copies the empty template over the project's document (keeping the template's modification
    // time, which the audit's text check compares) and opens the copy.
    bool ntkoOpenEmpty(vantrel::document::TOfficeControl* ntko1, const QString& sProjID, const QString& sTaskCode,
                       const QString& sModuleCode, const QString& sDataTypeCode);
    // Opens the project's document; a missing one is first created from the template.
    bool ntkoOpenFile(vantrel::document::TOfficeControl* ntko1, const QString& sProjID, const QString& sTaskCode,
                      const QString& sModuleCode, const QString& sDataTypeCode);
    // The project's document as ntkoOpenFile leaves it, without a control to open it in: a missing one
    // is created from the template (logged as "TCommon.ntkoOpenFile"). False when it could not be.
    bool EnsureTextFile(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode);
    void ntkoSetReadOnly(vantrel::document::TOfficeControl* ntko1, bool bReadOnly);
    // iReportFlag 0: watermark and the non-reported footer; 1: sFooterText + the reported footer;
    // other values: none. They are page decorations of printing and preview only, never saved.
    void ntkoSetFooter(vantrel::document::TOfficeControl* ntko1, int iReportFlag, const QString& sFooterText);

    // --- Sheet export to Excel and local package helpers (CommonExport.cpp, CommonLocalPackages.cpp) ---
    // Exports every sheet of cllOriginal (a clean copy) to sDestFileName, asking for a name when it
    // is empty, with sheet iCurSheet active; "导出Excel成功！" on success, errors logged and shown.
    void DumpCellToExcel(vantrel::sheet::TCell* cllOriginal, const QString& sDestFileName, int iCurSheet);
    // The local backup package of a project: UserData/<workbook>/ZovLocalBase<task><module>/<ID>/<module>_<ID>.zovb.
    static QString GetLocalBackFileName(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode);
    // True when the file's CRC-32 text equals sSvrCode; false otherwise and on any error.
    static bool CheckLocalZipCode(const QString& sSvrCode, const QString& sLocalFileName);
    // Restores the project's statement tables from its local package in one transaction (codes "*"
    // match any). iResult 1 done, 0 no package or wrong checksum, -1 error (logged).
    void GetDBfromLocal(const QString& sProjID, const QString& sSvrCode, const QString& sTaskCode, const QString& sModuleCode,
                        const QString& sContentCode, const QString& sDataTypeCode, const QString& sOtherCode, int& iResult);
    // Restores the project's report document of the module from its local package; results as above.
    void GetLocalTextFile(const QString& sProjID, const QString& sSvrCode, const QString& sTaskCode,
                          const QString& sModuleCode, const QString& sOtherCode, const QString& sDataTypeCode, int& iResult);


    // --- Audit engine (CommonAudit*.cpp) ---
    // One audit of a project (and year) of a module: the rule sets of both intensions, the
    // negative-value check, the module's fixed checks and the report-text check; findings go into
    // the current sheet of CellGrid from row iCurrentLine on. Result -1 when a step stopped on an
    // error, else 1 (errors), 2 (warnings only) or 0.
    int VerifyRelation(const QString& sProjID, int iYear, const QString& sDataType, const QString& sModuleCode,
                       vantrel::sheet::TCell* CellSource, vantrel::sheet::TCell* CellGrid, int& iCurrentLine,
                       bool& bError, bool& bWarning, bool& bCellError, bool& bTextError);
    // Runs every rule of one intension (0 must-fix, 1 to verify) of the rule set (sProjType,
    // sModuleCode); false when the pass stopped on an error. Flags are only ever set.
    bool VerifyFunction(const QString& sProjID, int iYear, const QString& sProjType, const QString& sModuleCode,
                        int iVerifyIntension, vantrel::sheet::TCell* CellSource, vantrel::sheet::TCell* CellGrid,
                        int& iCurrentLine, bool& bError, bool& bWarning);
    // True when the project's report document exists and is not the untouched empty document.
    bool VerifyTextFile(const QString& sProjID, const QString& sDataTypeCode);
    static QStringList SplitString(const QString& Source, const QString& ch);
    // Writes one finding row at iCurrentLine of the grid's current sheet and advances iCurrentLine.
    static void ShowErrMsg(vantrel::sheet::TCell* CellGrid, int& iCurrentLine, const QString& sErrCode,
                           const QString& sErrMsg, const QString& sType);

    // Field rules and the equal-cell check (CommonAuditFields.cpp).
    static bool EmailValid(const QString& Email);
    static bool MobileValid(const QString& sMobile);
    // The organisation-code rule on body + check character.
    static bool OrgCodeValid(const QString& sBody, const QString& sCheck);
    static void CheckOrgCodeChars(const QString& sCode, QString& sMsg, int& iRes);
    // Bank name and account number against the library's word lists: a mask of four "1"/"0"
    // (bank, account length, province, city) and iResult 0, -1, 1 or the sum of the failed parts.
    QString VerifyAccountInfo(const QString& sAccBank, const QString& sAccNumber, int iLevel, int& iResult);
    // The findings text of a failed account check (iResult above 1).
    static QString AccountMessage(const QString& sMask);
    static QString VerifyAddressText(const QString& sAddress);
    // True when every cell shown by both tables on the sheet sTagName holds the same value in both.
    bool VerifyRelationByTag_N(const QString& sProjID, int iYear, const QString& sTagName,
                               const QString& sTableNameFir, const QString& sTableNameSec);
    bool VerifyRelationByTag_M(const QString& sProjID, int iYear, const QString& sTagName,
                               const QString& sTableNameFir, const QString& sTableNameSec);

    // Fixed checks of the modules (CommonAuditFixed.cpp); false when they stopped on an error.
    bool VerifyOtherRelations_N(const QString& sProjID, int iYear, const QString& sDataType,
                                vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning);
    bool VerifyOtherRelations_M(const QString& sProjID, int iYear, const QString& sDataType,
                                vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning);
    bool VerifyOtherRelations_P(const QString& sProjID, int iYear, const QString& sDataType,
                                vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning);

private:
    bool verifyRelationByTag(const QString& sTemplate, const QString& sCloseTable, bool aliases,
                             const QString& sProjID, int iYear, const QString& sTagName,
                             const QString& sTableNameFir, const QString& sTableNameSec);
    bool verifyOtherRelations(const QString& sModuleCode, const QString& sProjID, int iYear, const QString& sDataType,
                              vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning);
    void verifyNegativeValues(const QString& sProjID, const QString& sModuleCode, vantrel::sheet::TCell* CellGrid,
                              int& iCurrentLine, bool& bError);
    void runLogged(const QString& operation, const QString& sql, const std::function<void()>& body);
    QString lastRandomFileName_;
};

extern TCommon* Common;
