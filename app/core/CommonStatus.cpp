// The ten-character status string of a project, acceptance year, task and module (tDataStatus).
// A missing row reads as ten zeros and is created on first access; a stored string shorter than
// ten characters reads as padded with "0".

#include "Common.h"

#include "Datam.h"
#include "ErrorLog.h"
#include "PublicVar.h"

#include <stdexcept>

namespace {

const QString kCaller = QStringLiteral("COMMON");
// Besides being the status of a new row, its length is the minimum width PaddedDataStatus pads to.
const QString kEmptyStatus = QStringLiteral("0000000000");
const QString kInsertEmptyRow = QStringLiteral(
    "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) values (?, ?, ?, ?, ?)");
// A row is keyed by project, acceptance year giYearLX, task and module, in the order rowKey
// supplies them.
const QString kRowCondition =
    QStringLiteral(" where sProjID=? and iYearLX=? and sTaskCode=? and sModuleCode=?");

// The values appear in the order of kRowCondition's placeholders; callers append the status with
// << for the insert.
QVariantList rowKey(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode)
{
    return {sProjID, giYearLX, sTaskCode, sModuleCode};
}

void requirePosition(int iIndex)
{
    // Positions are 1-based. There is no upper bound, because padding lengthens the string to
    // reach the requested position.
    if (iIndex < 1)
        throw std::invalid_argument("status position " + std::to_string(iIndex) + " is out of range");
}

// A status row belongs to one module: a row without a module code is never written.
void requireModule(const QString& sModuleCode)
{
    if (sModuleCode.trimmed().isEmpty())
        throw std::invalid_argument("a status row needs a module code");
}

} // namespace

QString TCommon::PaddedDataStatus(const QString& sDataStatus, int iMinLength)
{
    // For example, "101" with a minimum of 3 gives "1010000000", while a minimum of 12 gives
    // twelve characters; a longer string is returned unchanged.
    const int length = qMax(iMinLength, static_cast<int>(kEmptyStatus.size()));
    return sDataStatus.size() >= length ? sDataStatus : sDataStatus + QString(length - sDataStatus.size(), QLatin1Char('0'));
}

void TCommon::GetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                 int iIndex, QString& sStatusChar, int& iResult)
{
    // Set before the try, so the early return and the error path both answer "0".
    sStatusChar = QStringLiteral("0");
    vantrel::db::DataSet ds(&Datam->cn);
    try {
        requirePosition(iIndex);
        // A status row whose project is gone (in any year) is stray: remove it and answer "0".
        ExecSQLQuery(ds, QStringLiteral("select sProjID from tProjInfo where sProjID=? limit 1"), {sProjID});
        if (ds.eof()) {
            // Only the row of the current year, task and module is deleted, although the project
            // check ignores the year.
            ExecSQLCommand(QStringLiteral("delete from tDataStatus") + kRowCondition, rowKey(sProjID, sTaskCode, sModuleCode));
            iResult = 1;
            return;
        }
        ExecSQLQuery(ds, QStringLiteral("select sDataStatus from tDataStatus") + kRowCondition,
                     rowKey(sProjID, sTaskCode, sModuleCode));
        if (ds.eof()) {
            if (!sModuleCode.trimmed().isEmpty()) // without a module code the answer is "0", no row
                ExecSQLCommand(kInsertEmptyRow, rowKey(sProjID, sTaskCode, sModuleCode) << kEmptyStatus);
        } else {
            // For example, status "0010000000" with index 3 gives "1".
            sStatusChar = PaddedDataStatus(ds.asString(QStringLiteral("sDataStatus")), iIndex).mid(iIndex - 1, 1);
        }
        iResult = 1;
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.GetDataStatusValue"), exceptionText(std::current_exception()));
        sStatusChar = QStringLiteral("0");
        iResult = -1;
    }
}

// Wraps WriteDataStatusValue: any exception from its checks or queries is logged and gives -1.
void TCommon::SetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                 int iIndex, const QString& sStatusChar, int& iResult)
{
    try {
        WriteDataStatusValue(sProjID, sTaskCode, sModuleCode, iIndex, sStatusChar);
        iResult = 1;
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.SetDataStatusValue"), exceptionText(std::current_exception()));
        iResult = -1;
    }
}

// Unlike GetDataStatusValue, this method does not check tProjInfo and throws on bad input instead
// of answering.
void TCommon::WriteDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode, int iIndex,
                                   const QString& sStatusChar)
{
    vantrel::db::DataSet ds(&Datam->cn);
    requirePosition(iIndex);
    if (sStatusChar.size() != 1)
        throw std::invalid_argument("a status position holds exactly one character");
    requireModule(sModuleCode);
    const QString select = QStringLiteral("select sDataStatus from tDataStatus") + kRowCondition;
    ExecSQLQuery(ds, select, rowKey(sProjID, sTaskCode, sModuleCode));
    if (ds.eof()) {
        ExecSQLCommand(kInsertEmptyRow, rowKey(sProjID, sTaskCode, sModuleCode) << kEmptyStatus);
        // After the insert, the row is queried again so that ds holds the new status.
        ExecSQLQuery(ds, select, rowKey(sProjID, sTaskCode, sModuleCode));
    }
    // A short string (written by other means) is padded first, so the other positions keep
    // their meaning.
    QString status = PaddedDataStatus(ds.asString(QStringLiteral("sDataStatus")), iIndex);
    // For example, "0000000000" with index 4 and "1" becomes "0001000000".
    status[iIndex - 1] = sStatusChar[0];
    ExecSQLCommand(QStringLiteral("update tDataStatus set sDataStatus=?") + kRowCondition,
                   QVariantList{status} + rowKey(sProjID, sTaskCode, sModuleCode));
}

void TCommon::GetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                 QString& sStatusString, int& iResult)
{
    vantrel::db::DataSet ds(&Datam->cn);
    try {
        // A project missing from the current year loses its status rows of that year, all modules.
        ExecSQLQuery(ds, QStringLiteral("select sProjID from tProjInfo where sProjID=? and iYearLX=? limit 1"),
                     {sProjID, giYearLX});
        if (ds.eof()) {
            // Every status row of the project for that year is deleted, whatever its task or
            // module.
            ExecSQLCommand(QStringLiteral("delete from tDataStatus where sProjID=? and iYearLX=?"), {sProjID, giYearLX});
            sStatusString = kEmptyStatus;
            iResult = 1;
            return;
        }
        ExecSQLQuery(ds, QStringLiteral("select sDataStatus from tDataStatus") + kRowCondition,
                     rowKey(sProjID, sTaskCode, sModuleCode));
        if (ds.eof()) {
            if (!sModuleCode.trimmed().isEmpty())
                ExecSQLCommand(kInsertEmptyRow, rowKey(sProjID, sTaskCode, sModuleCode) << kEmptyStatus);
            sStatusString = kEmptyStatus;
        } else {
            // Padded to at least ten characters; a longer string is returned whole.
            sStatusString = PaddedDataStatus(ds.asString(QStringLiteral("sDataStatus")));
        }
        iResult = 1;
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.GetDataStatusBatch"), exceptionText(std::current_exception()));
        sStatusString.clear();
        iResult = -1;
    }
}

// The string is written as given, with no padding or length check. A missing row is first inserted
// without a status and then updated.
void TCommon::SetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                 const QString& sStatusString, int& iResult)
{
    vantrel::db::DataSet ds(&Datam->cn);
    try {
        requireModule(sModuleCode);
        ExecSQLQuery(ds, QStringLiteral("select sDataStatus from tDataStatus") + kRowCondition,
                     rowKey(sProjID, sTaskCode, sModuleCode));
        if (ds.eof())
            ExecSQLCommand(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) values (?, ?, ?, ?)"),
                           rowKey(sProjID, sTaskCode, sModuleCode));
        ExecSQLCommand(QStringLiteral("update tDataStatus set sDataStatus=?") + kRowCondition,
                       QVariantList{sStatusString} + rowKey(sProjID, sTaskCode, sModuleCode));
        iResult = 1;
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.SetDataStatusBatch"), exceptionText(std::current_exception()));
        iResult = -1;
    }
}
