/*
 * Adds, changes and deletes projects in the user database. The rule methods query through the
 * shared rsTemp data set (hasRows, countOf) and return a refusal code with an error box already
 * shown. The step methods then write tProjInfo, tProjYear, tDataStatus and every statement table
 * named in the library database inside one WorkTransaction. An ID change rewrites each stored ID
 * of the subtree as the new prefix joined to the rest of the old ID; newFormOf applies the same
 * mapping in C++. Report documents are renamed through DocumentMoves after the statements and are
 * kept only once the transaction commits.
 */
#include "ProjInfo.h"

#include "Common.h"
#include "Datam.h"
#include "ProgramFolder.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <utility>
#include <vector>

using vantrel::db::quoted;

namespace {

// The module codes: each names a status column SDATASTATUS<code> of vProjInfo and one report
// document per project, and every per-module loop in this file walks all three.
const QStringList kModules = {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")};
// A 1-based position in a module status string: IsReported reads the character at index 4, and
// ModifyReportStatus writes '0' there.
constexpr int kStatusReported = 5;

// Shows an error with the system title through the prompts service; rule methods call it just
// before returning their refusal code.
void errorBox(const QString& text)
{
    vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, text);
}

// One position of a status row through the service object; a failure (already logged there) ends
// the operation, so that the surrounding transaction rolls back.
void setStatusValue(const QString& id, const QString& task, const QString& module, int index, const QString& ch)
{
    // Out-parameter of the service call; any value but 1 counts as failure.
    int result = 0;
    Common->SetDataStatusValue(id, task, module, index, ch, result);
    if (result != 1)
        throw std::runtime_error("设置数据状态失败");
}

// A transaction on the user database, unless the caller already runs one.
class WorkTransaction {
public:
    // own_ records whether this object opened the transaction; inside an outer transaction, begin,
    // commit and rollback are all left to that outer owner.
    WorkTransaction() : own_(!Datam->cn.inTransaction())
    {
        if (own_)
            Datam->cn.beginTransaction();
    }
    ~WorkTransaction()
    {
        // Reached on the exception path (a throw from setStatusValue, DocumentMoves::move or a
        // statement), so only an owned, uncommitted transaction is rolled back; rollback errors
        // are swallowed because a destructor must not throw during unwinding.
        if (own_ && !committed_) {
            try {
                Datam->cn.rollback();
            } catch (...) { // SQLite rolls back on close
            }
        }
    }
    WorkTransaction(const WorkTransaction&) = delete;
    WorkTransaction& operator=(const WorkTransaction&) = delete;
    void commit()
    {
        if (own_)
            Datam->cn.commit();
        // Set even when not owned, so the destructor then does nothing.
        committed_ = true;
    }

private:
    bool own_;
    bool committed_ = false;
};

// Renames of report documents that can be undone: each done rename is remembered and reversed
// when the surrounding change does not complete.
class DocumentMoves {
public:
    DocumentMoves() = default;
    DocumentMoves(const DocumentMoves&) = delete;
    DocumentMoves& operator=(const DocumentMoves&) = delete;
    ~DocumentMoves()
    {
        if (!kept_)
            undo();
    }
    void move(const QString& from, const QString& to)
    {
        // An existing target is never overwritten; the throw leaves done_ as it is, so the
        // destructor reverses the earlier renames.
        if (QFile::exists(to))
            throw std::runtime_error(
                QStringLiteral("文档[%1]已经存在，无法将[%2]改名。").arg(QDir::toNativeSeparators(to), QDir::toNativeSeparators(from))
                    .toStdString());
        if (!QFile::rename(from, to))
            throw std::runtime_error(
                QStringLiteral("文档[%1]无法改名，请关闭使用它的程序后重试。").arg(QDir::toNativeSeparators(from)).toStdString());
        // Recorded only after a successful rename, so undo never reverses a rename that did not
        // happen.
        done_.emplace_back(from, to);
    }
    void keep() { kept_ = true; }
    void undo()
    {
        // Reversed last-first, so a chain where one rename's target is a later rename's source
        // unwinds correctly; rename results are not checked.
        for (auto it = done_.rbegin(); it != done_.rend(); ++it)
            QFile::rename(it->second, it->first);
        done_.clear();
    }
    // Read by DeleteProjComplete after keep() to remove the renamed targets.
    const std::vector<std::pair<QString, QString>>& done() const { return done_; }

private:
    std::vector<std::pair<QString, QString>> done_;
    bool kept_ = false;
};

} // namespace

// The min/max aggregate always yields one row, so the null StartYear is what reveals a project
// with no year rows in giYearLX. Example: rows for years Y, Y+1 and Y+2 give {Y, Y+2}.
std::optional<YearSpan> yearSpanOf(const QString& sProjID)
{
    vantrel::db::DataSet years(&Datam->cn);
    Common->ExecSQLQuery(years,
                         QStringLiteral("select max(iYear) as EndYear,min(iYear) as StartYear from tProjYear "
                                        "where sProjID=? and iYearLX=?"),
                         {sProjID, giYearLX});
    if (years.recordCount() == 0 || years.field(QStringLiteral("StartYear")).isNull())
        return std::nullopt;
    return YearSpan{years.asInteger(QStringLiteral("StartYear")), years.asInteger(QStringLiteral("EndYear"))};
}

// Start and end years are kept only for a base project (i_BaseFlag 1) and are 0 otherwise. i_Year
// goes to iYearLX, but the statements in this file use giYearLX.
TProjInfo::TProjInfo(const QString& s_OldProjID, const QString& s_ProjID, const QString& s_ProjName, int i_Year,
                     const QString& s_ProjLevel, const QString& s_ProjIDZX, int i_BaseFlag, int i_StartYear,
                     int i_EndYear, const QString& s_ClassLevel, int i_ClassPeriodFlag, int i_ClassPeriodYear,
                     int i_ClassPeriodMonth)
    : sOldProjID(s_OldProjID), sProjID(s_ProjID), sProjName(s_ProjName), iYearLX(i_Year), sProjIDZX(s_ProjIDZX),
      iBaseFlag(i_BaseFlag), sProjLevel(s_ProjLevel), sClassLevel(s_ClassLevel), iClassPeriodFlag(i_ClassPeriodFlag),
      iClassPeriodYear(i_ClassPeriodYear), iClassPeriodMonth(i_ClassPeriodMonth),
      iStartYear(i_BaseFlag == 1 ? i_StartYear : 0), iEndYear(i_BaseFlag == 1 ? i_EndYear : 0), rsTemp(&Datam->cn)
{
}

// Only the ID is set; every other field keeps its default, which is enough for DeleteProjComplete
// and the queries keyed by sProjID.
TProjInfo::TProjInfo(const QString& s_ProjID) : sProjID(s_ProjID), rsTemp(&Datam->cn) {}

// Closes the shared data set that the helpers and rules reuse.
TProjInfo::~TProjInfo() { rsTemp.close(); }

void TProjInfo::SetProjYear(int i_StartYear, int i_EndYear)
{
    iStartYear = i_StartYear;
    iEndYear = i_EndYear;
}

// ---- codes ----

// The project record answers the same level questions as the service object.
QString TProjInfo::GetParentProjID(const QString& sId) { return TCommon::GetParentProjID(sId); }

// Delegates to TCommon, as GetParentProjID does.
QString TProjInfo::GetProjTypeByID(const QString& sID) { return TCommon::GetProjTypeByID(sID); }

// Delegates to the length overload with the ID's length.
int TProjInfo::GetChildProjIDLength(const QString& sID) { return GetChildProjIDLength(static_cast<int>(sID.size())); }

// The child length comes from the level table; a length that matches no level gives 0.
int TProjInfo::GetChildProjIDLength(int iLength)
{
    const ProjectLevel* level = projectLevelOfLength(iLength);
    return level ? level->childLength : 0;
}

// Swaps the sOriginalProjID prefix for sProjID, as the SQL rewrite does. Example: original "AB12",
// new "AB34", stored "AB1205" gives "AB3405". Callers pass only IDs of the edited subtree, which
// start with the original ID.
QString TProjInfo::newFormOf(const QString& storedID) const
{
    if (storedID == sOriginalProjID)
        return sProjID;
    return sProjID + storedID.mid(sOriginalProjID.size());
}

// ---- helpers ----

bool TProjInfo::hasRows(const QString& sql, const QVariantList& params)
{
    // Stores the text in sSql and reuses rsTemp, closing it before returning, so no caller may
    // keep rsTemp open across this call.
    sSql = sql;
    Common->ExecSQLQuery(rsTemp, sSql, params);
    const bool any = rsTemp.recordCount() > 0;
    rsTemp.close();
    return any;
}

int TProjInfo::countOf(const QString& sql, const QVariantList& params)
{
    sSql = sql;
    Common->ExecSQLQuery(rsTemp, sSql, params);
    // The query must alias its count as iNum; no row gives 0.
    const int n = rsTemp.recordCount() > 0 ? rsTemp.asInteger(QStringLiteral("iNum")) : 0;
    rsTemp.close();
    return n;
}

QStringList TProjInfo::statementTables(const QStringList& dataTypeCodes) const
{
    // Opens its own connection to the library database under InitData on every call and closes it
    // before returning.
    vantrel::db::Connection lib;
    lib.open(programPath(QStringLiteral("InitData/")) + gsLibDBFileName);
    vantrel::db::DataSet ds(&lib);
    QString sql = QStringLiteral("select sTableName from tDataTableList");
    QVariantList params;
    // An empty list selects all tables; otherwise there is one placeholder per code, e.g.
    // {"F","E"} gives "in (?,?)".
    if (!dataTypeCodes.isEmpty()) {
        QStringList marks;
        for (const QString& code : dataTypeCodes) {
            marks << QStringLiteral("?");
            params << code;
        }
        sql += QStringLiteral(" where SDATATYPECODE in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    Common->ExecSQLQuery(ds, sql, params);
    // The names are spliced into statements: each passes the one name check (a bad one is refused).
    QStringList tables;
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString name = ds.asString(QStringLiteral("sTableName")).trimmed();
        // Blank names are skipped.
        if (!name.isEmpty())
            tables << vantrel::db::identifier(name);
    }
    ds.close();
    lib.close();
    return tables;
}

// ---- rules ----

int TProjInfo::VerifyProjInfo() const { return withinLevelLengths(sProjID.size()) ? 1 : 0; }

int TProjInfo::IsDuplicate()
{
    // First, an exact match in any year. Then, when changing, a self join maps each row tm of the
    // old subtree to its new form and looks for an existing ts with that ID.
    if (hasRows(QStringLiteral("select sProjID from tProjInfo where sProjID=?"), {sProjID})) {
        errorBox(QStringLiteral("错误：系统中已存在编号") + sProjID);
        return 1;
    }
    if (!isChanging())
        return 0;
    const int n = static_cast<int>(sOriginalProjID.size());
    // Example: original "AB12" (n 4) with child "AB1201", new "AB34": substr(tm.sProjID,5) is
    // "01", so an existing "AB3401" is a conflict.
    if (hasRows(QStringLiteral("select tm.sProjID from tProjInfo as tm inner join tProjInfo as ts "
                               "on ts.sProjID = ?1 || substr(tm.sProjID,%1) where %2")
                    .arg(n + 1)
                    .arg(inSubtreeSql(QStringLiteral("tm.sProjID"), QStringLiteral("?2"))),
                {sProjID, sOriginalProjID})) {
        errorBox(QStringLiteral("错误：修改为") + sProjID + QStringLiteral("后，其下级编号会与系统现存编号重复，不允许修改!"));
        return 1;
    }
    return 0;
}

// The parameter is ignored; sProjID is used. Result: 1 when the direct parent exists in giYearLX;
// -1 when any ancestor (the direct parent included) exists only in some year; 0 when there is no
// parent or no ancestor at all.
int TProjInfo::CheckProjLevelUp(const QString&)
{
    QString p = GetParentProjID(sProjID);
    if (p.isEmpty())
        return 0;
    if (hasRows(QStringLiteral("select sProjID from tProjInfo where sProjID=? and iYearLX=?"), {p, giYearLX}))
        return 1;
    for (; !p.isEmpty(); p = GetParentProjID(p))
        if (hasRows(QStringLiteral("select sProjID from tProjInfo where sProjID=?"), {p}))
            return -1;
    return 0;
}

int TProjInfo::CheckProjLevel()
{
    const int up = CheckProjLevelUp(sProjID);
    const int n = static_cast<int>(sProjID.size());
    // Length of the direct children of sProjID.
    const int child = GetChildProjIDLength(n);
    bool downOK = false;
    const int task = projIDLength(ProjLevel::Task);
    const int subtopic = projIDLength(ProjLevel::Subtopic);
    // Task-length IDs pass the downward check outright.
    if (n == task) {
        downOK = true;
    } else if (up != 1 && n <= subtopic) {
        const QString subtree = QStringLiteral(" and ") + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) +
                                QStringLiteral(" and iYearLX=?2");
        const QVariantList params{sProjID, giYearLX};
        if (hasRows(QStringLiteral("select sProjID from tProjInfo where length(sProjID)=%1").arg(child) + subtree, params))
            downOK = true;
        else
            downOK = !hasRows(QStringLiteral("select sProjID from tProjInfo where length(sProjID)>%1").arg(child) + subtree,
                              params);
        // p counts distinct child-length prefixes of all deeper rows, and k counts the rows at
        // child length. Example: children "X01" and "X02" plus grandchild "X0301" give p 3 and k
        // 2, so "X03" is missing and the add is refused.
        if (downOK && n < subtopic) {
            sSql = QStringLiteral("select distinct substr(sProjID,1,%1) from tProjInfo where length(sProjID)>=%1").arg(child) +
                   subtree;
            Common->ExecSQLQuery(rsTemp, sSql, params);
            const int p = rsTemp.recordCount();
            rsTemp.close();
            const int k = countOf(
                QStringLiteral("select count(sProjID) as iNum from tProjInfo where length(sProjID)=%1").arg(child) + subtree,
                params);
            if (p != k) {
                errorBox(QStringLiteral("错误：存在一个") + sProjID + QStringLiteral("的下级与") + sProjID +
                         QStringLiteral("出现跨级，具体规则请参见帮助文档！"));
                return 0;
            }
        }
    }
    // Reduces to: the direct parent exists in this year, or no ancestor exists anywhere and the
    // downward check passed; an ancestor found only further away (-1) always refuses.
    if (up == 1 || ((up == 0 || up == 1) && downOK))
        return 1;
    errorBox(QStringLiteral("错误：编号") + sProjID + QStringLiteral("没有直接上下级，不允许跨级添加，具体规则请参见帮助文档！"));
    return 0;
}

int TProjInfo::CheckProjLevelDown(const QString& sID)
{
    // Returns 0 at or beyond subtopic length; 1 when sID has direct children as the IDs will read
    // after the change; -1 when only deeper rows exist or a child-length prefix is missing;
    // otherwise 0.
    const int m = static_cast<int>(sID.size());
    if (m >= projIDLength(ProjLevel::Subtopic))
        return 0;
    const int c = GetChildProjIDLength(m);
    // E: every stored ID as it will read after the change (?3 previous ID, ?4 new ID). The rows whose
    // E reads `sID` or below it are found by a range of the stored IDs, which the key serves: below
    // `sID` as they stand, or, when changing, below the previous ID, with E checked on them.
    QString e = QStringLiteral("sProjID");
    QString stored = inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
    QVariantList params{sID, giYearLX};
    if (isChanging()) {
        const int n = static_cast<int>(sOriginalProjID.size());
        // Example: ?3 "AB12" (n 4) and ?4 "AB34": stored "AB1205" reads "AB34" ||
        // substr(sProjID,5), that is "AB3405"; rows outside the old prefix keep their ID.
        e = QStringLiteral("(case when substr(sProjID,1,%1)=?3 then ?4 || substr(sProjID,%2) else sProjID end)").arg(n).arg(n + 1);
        // Rows below sID as stored or below the previous ID, kept only when their new form starts
        // with sID.
        stored = QStringLiteral("(%1 or %2) and substr(%3,1,%4)=?1")
                     .arg(stored, inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?3")), e)
                     .arg(m);
        params << sOriginalProjID << sProjID;
    }
    const QString subtree = QStringLiteral(" and ") + stored + QStringLiteral(" and iYearLX=?2");
    int result = 0;
    if (hasRows(QStringLiteral("select sProjID from tProjInfo where length(sProjID)=%1").arg(c) + subtree, params))
        result = 1;
    else if (hasRows(QStringLiteral("select sProjID from tProjInfo where length(sProjID)>%1").arg(c) + subtree, params))
        return -1;
    sSql = QStringLiteral("select distinct substr(%1,1,%2) from tProjInfo where length(sProjID)>=%2").arg(e).arg(c) + subtree;
    Common->ExecSQLQuery(rsTemp, sSql, params);
    const int p = rsTemp.recordCount();
    rsTemp.close();
    // No rows at child length or deeper: the result stands as set above.
    if (p == 0)
        return result;
    const int k =
        countOf(QStringLiteral("select count(sProjID) as iNum from tProjInfo where length(sProjID)=%1").arg(c) + subtree, params);
    return p != k ? -1 : result;
}

int TProjInfo::CheckProjLevelToModify()
{
    // The upward check runs once for the new ID; the downward check then runs for each row of the
    // old subtree in ID order under its new form, and the first failure shows its error and
    // returns 0.
    if (CheckProjLevelUp(sProjID) == -1) {
        errorBox(QStringLiteral("错误：编号修改为") + sProjID + QStringLiteral("与现存上级数据出现跨级，具体规则请参见帮助文档！"));
        return 0;
    }
    const int n = static_cast<int>(sOriginalProjID.size());
    sSql = QStringLiteral("select sProjID from tProjInfo where length(sProjID)>=%1 and ").arg(n) +
           inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) + QStringLiteral(" and iYearLX=?2 order by sProjID");
    // A separate data set, because CheckProjLevelDown reuses rsTemp inside this loop.
    vantrel::db::DataSet rows(&Datam->cn);
    Common->ExecSQLQuery(rows, sSql, {sOriginalProjID, giYearLX});
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString newForm = newFormOf(rows.asString(QStringLiteral("sProjID")));
        if (CheckProjLevelDown(newForm) == -1) {
            errorBox(QStringLiteral("错误：编号修改为") + newForm + QStringLiteral("与现存下级数据出现跨级，具体规则请参见帮助文档！"));
            return 0;
        }
    }
    return 1;
}

int TProjInfo::CheckBaseLevel()
{
    const int n = static_cast<int>(sProjID.size());
    const ProjectLevel* level = projectLevelOfLength(n);
    // The level table decides, by ID length, whether base data is refused or required.
    if (level && !level->baseAllowed && iBaseFlag == 1) {
        errorBox(QStringLiteral("错误：专项不允许定义为基层数据"));
        return 0;
    }
    if (level && level->baseRequired && iBaseFlag == 0) {
        errorBox(QStringLiteral("错误：任务必须定义为基层数据"));
        return 0;
    }
    // The parent is matched in any year.
    if (hasRows(QStringLiteral("select * from tProjInfo where sProjID=? and iBaseFlag=1"), {GetParentProjID(sProjID)})) {
        errorBox(QStringLiteral("错误：系统中[") + sProjID + QStringLiteral("]上级是基础数据，基础数据不允许有下级。"));
        return 0;
    }
    // A base project must not have descendants in any year.
    if (iBaseFlag == 1 && countOf(QStringLiteral("select count(*) as iNum from tProjInfo where length(sProjID)>%1 and ").arg(n) +
                                      inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")),
                                  {sProjID}) > 0) {
        errorBox(QStringLiteral("错误：系统中存在[") + sProjID + QStringLiteral("]下级,本级不允许为基础数据。"));
        return 0;
    }
    return 1;
}

int TProjInfo::CheckProjOrParentExist()
{
    // Returns 1 for programme-level IDs, for a year with no projects, or when the ID exists in
    // giYearLX; otherwise 1 when the direct parent exists in any year, -1 when it does not, and 0
    // when there is no parent.
    if (isLevel(sProjID, ProjLevel::Programme))
        return 1;
    if (!hasRows(QStringLiteral("select sProjID from tProjInfo where iYearLX=?"), {giYearLX}))
        return 1;
    if (hasRows(QStringLiteral("select sProjID from tProjInfo where sProjID=? and iYearLX=?"), {sProjID, giYearLX}))
        return 1;
    const QString p = GetParentProjID(sProjID);
    if (p.isEmpty())
        return 0;
    return hasRows(QStringLiteral("select sProjID from tProjInfo where sProjID=?"), {p}) ? 1 : -1;
}

int TProjInfo::IsReported(const QString& sID, const QString& sModuleCodeValue)
{
    // A project of several acceptance years: the row of the current year counts first.
    sSql = QStringLiteral("select SDATASTATUSN, SDATASTATUSM, SDATASTATUSP from vProjInfo where sProjID=? "
                          "order by (iYearLX=?) desc limit 1");
    // The row of giYearLX sorts first because the comparison yields 1 for it and 0 for other
    // years.
    Common->ExecSQLQuery(rsTemp, sSql, {sID, giYearLX});
    if (rsTemp.recordCount() == 0) {
        rsTemp.close();
        return -1;
    }
    int answer = 0;
    // An unknown module code gives 0. Reported means the status has at least five characters and
    // the fifth is '1': "00001" gives 1, "0000" gives 0.
    if (kModules.contains(sModuleCodeValue)) {
        const QString status = rsTemp.asString(QStringLiteral("SDATASTATUS") + sModuleCodeValue);
        answer = (status.size() >= kStatusReported && status.at(kStatusReported - 1) == QLatin1Char('1')) ? 1 : 0;
    }
    rsTemp.close();
    return answer;
}

// ---- add ----

int TProjInfo::AddProjComplete()
{
    // Clearing the original ID makes the rules treat the record as new (isChanging is false).
    sOriginalProjID.clear();
    if (VerifyProjInfo() != 1)
        return -1;
    if (IsDuplicate() == 1)
        return -2;
    if (CheckProjLevel() != 1)
        return -3;
    // Walks the ancestors upward and stops at the first one with no vProjInfo row (-1), so
    // ancestors above that gap are not checked.
    for (QString a = GetParentProjID(sProjID); !a.isEmpty(); a = GetParentProjID(a)) {
        const int reported = IsReported(a, QStringLiteral("N"));
        if (reported == 1) {
            errorBox(QStringLiteral("新增的项目（课题）的上级[") + a +
                     QStringLiteral("]已经上报，不允许在上报的项目（课题）下增加数据。"));
            return -6;
        }
        if (reported == -1)
            break;
    }
    if (CheckBaseLevel() != 1)
        return -4;
    // The rules above ran outside the transaction; from here a throwing statement unwinds and
    // rolls back.
    WorkTransaction transaction;
    AddProjInfo();
    if (iBaseFlag == 1)
        AddProjYear();
    UpdateDataStatus();
    transaction.commit();
    return 1;
}

int TProjInfo::AddProjInfo()
{
    // The name is stored trimmed, and the year is giYearLX.
    sSql = QStringLiteral("insert into tProjInfo(sOldProjID,sProjID,sProjName,iYearLX,sProjIDZX,iBaseFlag,sClassLevel,"
                          "iClassPeriodFlag,iClassPeriodYear,iClassPeriodMonth) values (?,?,?,?,?,?,?,?,?,?)");
    Common->ExecSQLCommand(sSql, {sOldProjID, sProjID, sProjName.trimmed(), giYearLX, sProjIDZX, iBaseFlag, sClassLevel,
                                  iClassPeriodFlag, iClassPeriodYear, iClassPeriodMonth});
    return 1;
}

int TProjInfo::AddProjYear() { return AddProjYearRange(iStartYear, iEndYear); }

// Adds one row per year, both ends included; nothing happens when first exceeds last.
int TProjInfo::AddProjYearRange(int iFirstYear, int iLastYear)
{
    sSql = QStringLiteral("insert into tProjYear (sProjID,iYear,iYearLX) values (?,?,?)");
    for (int y = iFirstYear; y <= iLastYear; ++y)
        Common->ExecSQLCommand(sSql, {sProjID, y, giYearLX});
    return 1;
}

int TProjInfo::UpdateDataStatus()
{
    // A project that already has status rows keeps them as they are, report time included: the
    // report time feeds the check and bar codes of a reported project.
    if (!hasRows(QStringLiteral("select sProjID from tDataStatus where sProjID=? and iYearLX=?"), {sProjID, giYearLX})) {
        // The new status row carries module 'N' and the current task code.
        sSql = QStringLiteral("insert into tDataStatus (sProjID,iYearLX,sTaskCode,sModuleCode) values (?,?,?,'N')");
        Common->ExecSQLCommand(sSql, {sProjID, giYearLX, gsTaskCode});
    }
    return 1;
}

// ---- modify ----

int TProjInfo::ModifyProjComplete()
{
    if (VerifyProjInfo() != 1)
        return -1;
    // Without SetOriginalProjID the record is taken to keep its ID, so no ID rule or rewrite runs;
    // SetOriginalBaseFlag likewise drives ModifyProjYear.
    if (sOriginalProjID.isEmpty())
        sOriginalProjID = sProjID;
    const bool changes = idChanges();
    if (changes) {
        if (const int refused = refusedIdChange(); refused != 0)
            return refused;
    }
    if (CheckBaseLevel() != 1)
        return -4;

    WorkTransaction transaction;
    DocumentMoves moves;
    QList<std::pair<QString, QString>> plannedMoves;
    if (changes) {
        // Removes the status rows of the old ID itself in every year, so UpdateDataStatus inserts
        // a fresh row for the new ID; the subtree's rows are renamed by ModifyProjInfo.
        Common->ExecSQLCommand(QStringLiteral("delete from tDataStatus where sProjID=?"), {sOriginalProjID});
        // Planned before ModifyProjInfo, because it reads the stored IDs under sOriginalProjID,
        // which that step rewrites.
        plannedMoves = plannedDocumentMoves();
    }
    // ModifyProjYear and UpdateDataStatus query by sProjID, so they must follow the rename of the
    // rows.
    ModifyProjInfo();
    ModifyProjYear();
    UpdateDataStatus();
    if (changes)
        ModifyReportStatus();
    // The documents follow last, so that a failing statement leaves them untouched; a failing move
    // puts back the moves already done and the transaction rolls back.
    for (const auto& [from, to] : plannedMoves)
        moves.move(from, to);
    // If commit throws, keep() is never reached and the DocumentMoves destructor reverses the
    // renames.
    transaction.commit();
    moves.keep();
    return 1;
}

// The rules an ID change must pass: 0 when it may go ahead, else the refusal code (-2, -3), its
// error already shown.
int TProjInfo::refusedIdChange()
{
    // The checks run in this order and the first refusal wins.
    if (IsDuplicate() == 1)
        return -2;
    // Applies only to IDs that isBelowProgramme accepts.
    if (isBelowProgramme(sProjID) && parentReportedAnywhere())
        return -2;
    // The nesting of base data is checked unless a base project turns into a summary one.
    if (!(iOriginalBaseFlag == 1 && iBaseFlag == 0) && baseDataWouldNest())
        return -2;
    if (CheckProjLevelToModify() != 1)
        return -3;
    return 0;
}

// A reported parent in any module is refused: the administration window works without a module
// code, and a change below a reported parent would un-report it.
bool TProjInfo::parentReportedAnywhere()
{
    // The parent of the new ID, checked in each module.
    const QString parent = GetParentProjID(sProjID);
    for (const QString& m : kModules)
        if (IsReported(parent, m) == 1) {
            errorBox(QStringLiteral("错误：编号为[") + parent + QStringLiteral("]的") + GetProjTypeByID(parent) +
                     QStringLiteral("已经上报，不允许改为其下级。"));
            return true;
        }
    return false;
}

// Whether the moved subtree would put base data below or above other base data; the error is shown.
bool TProjInfo::baseDataWouldNest()
{
    // First query: a moved base row tm whose new form is a prefix of some existing longer row ts,
    // so the base row would gain descendants.
    const int n = static_cast<int>(sOriginalProjID.size());
    // The moved rows tm by the range of the previous ID; the rows ts they meet by the key: below a
    // new form (its range), or one of its cuts at the level lengths. The cross join keeps tm
    // outside, as a workbook has no statistics that would tell the planner so.
    const QString newForm = QStringLiteral("?1 || substr(tm.sProjID,%1)").arg(n + 1);
    const QString moved = inSubtreeSql(QStringLiteral("tm.sProjID"), QStringLiteral("?2"));
    if (hasRows(QStringLiteral("select tm.sProjID from tProjInfo as tm cross join tProjInfo as ts "
                               "on %1 = substr(ts.sProjID,1,length(tm.sProjID)) and %2 "
                               "where tm.iBaseFlag=1 and %3 and length(tm.sProjID)>=%4 and length(ts.sProjID)>%4")
                    .arg(newForm, inSubtreeSql(QStringLiteral("ts.sProjID"), newForm), moved)
                    .arg(n),
                {sProjID, sOriginalProjID})) {
        errorBox(QStringLiteral("错误：编号修改为[") + sProjID +
                 QStringLiteral("]，会出现基础数据的下级为基础数据的情况，不允许修改！"));
        return true;
    }
    // Second query: an existing base row ts, within the programme of the new ID, equal to one of
    // the level-length cuts of a moved row's new form, so base data would sit above the moved row.
    const QVariantList params{sProjID, sOriginalProjID, programmeIDOf(sProjID)};
    QStringList cuts;
    // One cut per non-root level length, each a prefix of the new form.
    for (const ProjectLevel& l : projectLevels())
        if (l.level != ProjLevel::Root)
            cuts << QStringLiteral("substr(%1,1,%2)").arg(newForm).arg(l.idLength);
    if (hasRows(QStringLiteral("select tm.sProjID from tProjInfo as tm cross join tProjInfo as ts "
                               "on ts.sProjID = substr(%1,1,length(ts.sProjID)) and ts.sProjID in (%2) "
                               "where ts.iBaseFlag=1 and %3 and length(tm.sProjID)>=%4 and %5")
                    .arg(newForm, cuts.join(QLatin1Char(',')), moved)
                    .arg(n)
                    .arg(inSubtreeSql(QStringLiteral("ts.sProjID"), QStringLiteral("?3"))),
                params)) {
        errorBox(QStringLiteral("错误：编号修改为[") + sProjID +
                 QStringLiteral("]，会出现基础数据的上级为基础数据的情况，不允许修改！"));
        return true;
    }
    return false;
}

// The renames of the report documents of the edited subtree (every module) that the ID change
// brings: only documents that exist are moved.
QList<std::pair<QString, QString>> TProjInfo::plannedDocumentMoves()
{
    // Covers rows of the old subtree in any year; the targets are named by newFormOf.
    QList<std::pair<QString, QString>> planned;
    vantrel::db::DataSet rows(&Datam->cn);
    Common->ExecSQLQuery(
        rows,
        QStringLiteral("select distinct sProjID from tProjInfo where length(sProjID)>=%1 and ").arg(sOriginalProjID.size()) +
            inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")),
        {sOriginalProjID});
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString id = rows.asString(QStringLiteral("sProjID"));
        for (const QString& m : kModules) {
            const QString from = TCommon::GetTextFileName(id, {}, gsTaskCode, m);
            if (QFileInfo::exists(from))
                planned.append({from, TCommon::GetTextFileName(newFormOf(id), {}, gsTaskCode, m)});
        }
    }
    return planned;
}

int TProjInfo::ModifyProjInfo()
{
    // Without an original ID, the row is updated in place under sProjID.
    const QString previous = sOriginalProjID.isEmpty() ? sProjID : sOriginalProjID;
    sSql = QStringLiteral("update tProjInfo set sProjID=?,sOldProjID=?,sProjName=?,sProjIDZX=?,iBaseFlag=?,sClassLevel=?,"
                          "iClassPeriodFlag=?,iClassPeriodYear=?,iClassPeriodMonth=? where sProjID=? and iYearLX=?");
    Common->ExecSQLCommand(sSql, {sProjID, sOldProjID, sProjName, sProjIDZX, iBaseFlag, sClassLevel, iClassPeriodFlag,
                                  iClassPeriodYear, iClassPeriodMonth, previous, giYearLX});
    if (!idChanges())
        return 1;
    // IDs are rewritten by text concatenation: the new prefix and the rest of the stored ID.
    const int n = static_cast<int>(previous.size());
    const QString s = QStringLiteral(" sProjID = ?1 || substr(sProjID,%1) ").arg(n + 1);
    const QString w = QLatin1Char(' ') + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?2"));
    const QVariantList params{sProjID, previous};
    // Descendants exist only above task length; the row already updated is excluded by
    // sProjID<>?1. tProjInfo and the statement tables are renamed in every year, while tProjYear
    // and tDataStatus only in giYearLX.
    if (n < projIDLength(ProjLevel::Task))
        Common->ExecSQLCommand(QStringLiteral("update tProjInfo set") + s + QStringLiteral("where") + w +
                                   QStringLiteral(" and sProjID<>?1"),
                               params);
    // The year is appended as the third parameter, matching ?3.
    Common->ExecSQLCommand(QStringLiteral("update tProjYear set") + s + QStringLiteral("where") + w + QStringLiteral(" and iYearLX=?3"),
                           params + QVariantList{giYearLX});
    Common->ExecSQLCommand(QStringLiteral("update tDataStatus set") + s + QStringLiteral("where") + w +
                               QStringLiteral(" and iYearLX=?3"),
                           params + QVariantList{giYearLX});
    for (const QString& table : statementTables())
        Common->ExecSQLCommand(QStringLiteral("update ") + table + QStringLiteral(" set") + s + QStringLiteral("where") + w, params);
    return 1;
}

int TProjInfo::ModifyProjYear()
{
    const int oldFlag = iOriginalBaseFlag;
    const int newFlag = iBaseFlag;
    // The cases follow the original and new base flags; when neither is 1, nothing happens.
    // Becoming base clears the type D statement rows and adds the year rows; ceasing to be base
    // deletes the year rows and F/E data.
    if (oldFlag != 1 && newFlag == 1) {
        for (const QString& table : statementTables({QStringLiteral("D")}))
            Common->ExecSQLCommand(QStringLiteral("delete from ") + table + QStringLiteral(" where sProjID=?"), {sProjID});
        AddProjYear();
        ModifyReportStatus();
    } else if (oldFlag == 1 && newFlag != 1) {
        DeleteYearData(QStringLiteral(" sProjID=?"), {sProjID});
        ModifyReportStatus();
    } else if (oldFlag == 1 && newFlag == 1) {
        // Staying base: the stored span [a,b] is compared with [iStartYear,iEndYear]. Example:
        // stored 3..7 and new 5..9 add years 8 and 9 and delete years 3 and 4; the second delete
        // clause (iYear<=7 and iYear>9) matches nothing.
        const std::optional<YearSpan> span = yearSpanOf(sProjID);
        const bool none = !span;
        const int a = none ? 0 : span->first;
        const int b = none ? 0 : span->last;
        if (none) {
            // No year rows yet: the whole period is added (never the years from 1 on).
            AddProjYear();
            ModifyReportStatus();
            return 1;
        }
        if (iStartYear < a)
            AddProjYearRange(iStartYear, a - 1);
        if (b < iEndYear)
            AddProjYearRange(b + 1, iEndYear);
        if (a < iStartYear || iEndYear < b)
            DeleteYearData(QStringLiteral(" ((iYear>=?2 and iYear<?3) or (iYear<=?4 and iYear>?5)) and sProjID=?1"),
                           {sProjID, a, iStartYear, b, iEndYear});
        // Any change of the period un-reports the project chain.
        if (a != iStartYear || b != iEndYear)
            ModifyReportStatus();
    }
    return 1;
}

int TProjInfo::DeleteYearData(const QString& sCondition, const QVariantList& params)
{
    // The year placeholder is numbered after the caller's parameters: with five parameters it is
    // ?6, and with " sProjID=?" and one parameter it is ?2. The F and E statement tables get the
    // condition without the year filter.
    const int yearParam = static_cast<int>(params.size()) + 1;
    sSql = QStringLiteral("delete from tProjYear where") + sCondition + QStringLiteral(" and iYearLX=?%1").arg(yearParam);
    Common->ExecSQLCommand(sSql, params + QVariantList{giYearLX});
    for (const QString& table : statementTables({QStringLiteral("F"), QStringLiteral("E")}))
        Common->ExecSQLCommand(QStringLiteral("delete from ") + table + QStringLiteral(" where") + sCondition, params);
    return 1;
}

int TProjInfo::ModifyReportStatus()
{
    // Sets the reported position to '0' in every module for the project and each ancestor; a
    // failure throws and the transaction rolls back.
    for (QString id = sProjID; !id.isEmpty(); id = GetParentProjID(id))
        for (const QString& m : kModules)
            setStatusValue(id, gsTaskCode, m, kStatusReported, QStringLiteral("0"));
    return 1;
}

// ---- delete ----

int TProjInfo::DeleteProjComplete()
{
    const int n = static_cast<int>(sProjID.size());
    // An ID outside the level lengths is left alone and returns 0.
    if (!withinLevelLengths(n))
        return 0;
    const QString w = QLatin1Char(' ') + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
    WorkTransaction transaction;
    QStringList documents;
    vantrel::db::DataSet rows(&Datam->cn);
    // The document names come from the subtree IDs, so they are collected before the rows go.
    Common->ExecSQLQuery(rows, QStringLiteral("select distinct sProjID from tProjInfo where length(sProjID)>=%1 and").arg(n) + w,
                         {sProjID});
    for (rows.first(); !rows.eof(); rows.next())
        for (const QString& m : kModules) {
            const QString file = TCommon::GetTextFileName(rows.asString(QStringLiteral("sProjID")), {}, gsTaskCode, m);
            if (QFileInfo::exists(file))
                documents << file;
        }
    rows.close();
    // tProjInfo, tProjYear and tDataStatus are deleted in giYearLX only; the statement tables are
    // cleared in every year.
    Common->ExecSQLCommand(QStringLiteral("delete from tProjInfo where") + w + QStringLiteral(" and iYearLX=?2"), {sProjID, giYearLX});
    Common->ExecSQLCommand(QStringLiteral("delete from tProjYear where") + w + QStringLiteral(" and iYearLX=?2"), {sProjID, giYearLX});
    for (const QString& table : statementTables())
        Common->ExecSQLCommand(QStringLiteral("delete from ") + table + QStringLiteral(" where") + w, {sProjID});
    Common->ExecSQLCommand(QStringLiteral("delete from tDataStatus where") + w + QStringLiteral(" and iYearLX=?2"), {sProjID, giYearLX});
    // The documents are set aside first and removed only once the rows are gone for good.
    DocumentMoves aside;
    for (const QString& file : documents)
        aside.move(file, file + QStringLiteral(".deleting"));
    transaction.commit();
    aside.keep();
    // Only the targets of renames that were done are removed, and the result of the removal is not
    // checked.
    for (const auto& [from, to] : aside.done())
        QFile::remove(to);
    return 1;
}
