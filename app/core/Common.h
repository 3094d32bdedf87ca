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
    // The acceptance year stored in a workbook's database, as decimal text; empty when the database
    // file is missing or holds no year. Uses a connection of its own; errors are logged and shown.
    QString GetWorkBookYear(const QString& sWorkBook);
    // Replaces the stored year (one row) in one transaction; a missing database does nothing.
    // Errors are logged and shown. True when the year was written.
    bool SetWorkBookYear(const QString& sWorkBook, int iYearLX);

    // --- Project tree and project codes (CommonTree.cpp) ---

    // --- Status string (CommonStatus.cpp) ---

    // --- Statement binding through the cell dictionary (CommonBinding.cpp) ---

    // --- Check codes and bar codes (CommonCheckCode.cpp) ---

    // --- Report documents (CommonDocuments.cpp) ---

    // --- Sheet export to Excel and local package helpers (CommonExport.cpp) ---

    // --- Audit engine (CommonAudit*.cpp) ---

private:
    void runLogged(const QString& operation, const QString& sql, const std::function<void()>& body);
    QString lastRandomFileName_;
};

extern TCommon* Common;
