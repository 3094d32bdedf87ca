#pragma once
// The common service object: one hidden instance created at start-up whose methods every window
// calls. Its methods are defined in one source file per concern (Common*.cpp).

#include "Database.h"

#include <QString>
#include <QVariantList>
#include <QWidget>

class QTextEdit;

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

    // --- Project tree and project codes (CommonTree.cpp) ---

    // --- Status string (CommonStatus.cpp) ---

    // --- Statement binding through the cell dictionary (CommonBinding.cpp) ---

    // --- Check codes and bar codes (CommonCheckCode.cpp) ---

    // --- Report documents (CommonDocuments.cpp) ---
    // The document folder of a module, "UserData/<workbook>/DOC/<module>/" (only the module code is used).
    static QString GetTextFileDir(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode);
    // The report document of a project and module: folder + module + "_" + ID + ".DOC" (one spelling everywhere).
    static QString GetTextFileName(const QString& sProjID, const QString& sBookMark, const QString& sTaskCode,
                                   const QString& sModuleCode);

    // --- Sheet export to Excel and local package helpers (CommonExport.cpp) ---

    // --- Audit engine (CommonAudit*.cpp) ---

private:
    void runLogged(const QString& operation, const QString& sql, const std::function<void()>& body);
    QString lastRandomFileName_;
};

extern TCommon* Common;
