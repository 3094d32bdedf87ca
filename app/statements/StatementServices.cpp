#include "StatementServices.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "PublicVar.h"
#include "StatementRules.h"
#include "TreeIcons.h"

#include <QHash>
#include <QTreeWidget>

using vantrel::db::DataSet;

namespace {
StatementServices defaultServices;
StatementServices* current = &defaultServices;
const QString kCommon = QStringLiteral("COMMON");
} // namespace

StatementServices& statementServices() { return *current; }
void setStatementServices(StatementServices* services) { current = services ? services : &defaultServices; }

// ---- SEAM: provisional versions until the core's operations land -------------------------------

void StatementServices::RefreshUnitTree(QTreeWidget* UnitTree, int iShowYear, const QString&, const QString& sModuleCode)
{
    UnitTree->clear();
    try {
        DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, QStringLiteral("select p.sProjID, p.sProjName, p.iBaseFlag, s.sDataStatus from tProjInfo p"
                                                " left join tDataStatus s on s.sProjID=p.sProjID and s.iYearLX=p.iYearLX"
                                                " and s.sModuleCode=? where p.iYearLX=? order by p.sProjID"),
                             {sModuleCode, giYearLX});
        DataSet years(&Datam->cn);
        Common->ExecSQLQuery(years, QStringLiteral("select y.sProjID, y.iYear from tProjInfo p, tProjYear y where p.sProjID=y.sProjID"
                                                   " and p.iYearLX=y.iYearLX and p.iYearLX=? and p.iBaseFlag=1"
                                                   " order by y.sProjID, y.iYear"),
                             {giYearLX});
        QHash<QString, QTreeWidgetItem*> nodes;
        QTreeWidgetItem* root = nullptr;
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString id = ds.asString(QStringLiteral("sProjID"));
            if (!root && id.size() == 8) {
                root = new QTreeWidgetItem(UnitTree, {QStringLiteral("汇总数据")});
                root->setData(0, kNodeStringData, QStringLiteral("0"));
                root->setIcon(0, treeIcon(TreeIconSummary));
            }
            QTreeWidgetItem* parent = nullptr;
            for (int len : {18, 14, 11, 8})
                if (len < id.size() && nodes.contains(id.left(len))) {
                    parent = nodes.value(id.left(len));
                    break;
                }
            if (!parent)
                parent = root;
            const QString text = QStringLiteral("[") + id + QStringLiteral("] ") + ds.asString(QStringLiteral("sProjName"));
            auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(UnitTree, {text});
            node->setData(0, kNodeStringData, id);
            const bool reported = ds.asString(QStringLiteral("sDataStatus")).mid(4, 1) == QStringLiteral("1");
            const bool base = ds.asInteger(QStringLiteral("iBaseFlag")) == 1;
            node->setIcon(0, treeIcon(reported ? TreeIconReported : base ? TreeIconBase : TreeIconSummary));
            nodes.insert(id, node);
            if (base && iShowYear == 1)
                for (years.first(); !years.eof(); years.next())
                    if (years.asString(QStringLiteral("sProjID")) == id) {
                        auto* y = new QTreeWidgetItem(node, {years.asString(QStringLiteral("iYear")) + QStringLiteral("年支出")});
                        y->setData(0, kNodeStringData, id);
                        y->setData(0, kNodeStringData2, years.asString(QStringLiteral("iYear")));
                        y->setIcon(0, treeIcon(reported ? TreeIconReported : TreeIconBaseYear));
                    }
        }
    } catch (...) {
        recordClientError(kCommon, QStringLiteral("TCommon.RefreshUnitTree"), exceptionText(std::current_exception()));
    }
}

QString StatementServices::GetDataTypeCodeFromProjID(const QString& sProjID, int iYear)
{
    const int len = static_cast<int>(sProjID.size());
    if (GetBaseFlag(sProjID) == 1)
        return iYear != 0 ? QStringLiteral("F") : QStringLiteral("E");
    if (len == 1 || len == 8)
        return QStringLiteral("A");
    if (len == 11 || len == 14 || len == 18)
        return QStringLiteral("D");
    if (len == 22)
        return iYear != 0 ? QStringLiteral("F") : QStringLiteral("E");
    return QStringLiteral("X");
}

int StatementServices::GetBaseFlag(const QString& sProjID)
{
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("select iBaseFlag from tProjInfo where sProjID=?"), {sProjID});
    return ds.recordCount() > 0 ? ds.asInteger(QStringLiteral("iBaseFlag")) : 0;
}

QString StatementServices::GetProjTypeByID(const QString& sID)
{
    switch (sID.size()) {
    case 8: return QStringLiteral("专项");
    case 11: return QStringLiteral("项目");
    case 14: return QStringLiteral("课题");
    case 18: return QStringLiteral("子课题");
    case 22: return QStringLiteral("任务");
    default: return {};
    }
}

QString StatementServices::GetDataStatusBatch(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode)
{
    try {
        const QVariant v = Datam->cn.scalar(QStringLiteral("select sDataStatus from tDataStatus where sProjID=? and iYearLX=?"
                                                           " and sTaskCode=? and sModuleCode=?"),
                                            {sProjID, giYearLX, sTaskCode, sModuleCode});
        return v.isValid() ? v.toString() : QStringLiteral("0000000000");
    } catch (...) {
        recordClientError(kCommon, QStringLiteral("TCommon.GetDataStatusBatch"), exceptionText(std::current_exception()));
        return {};
    }
}

QString StatementServices::GetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                              int iIndex, int& iResult)
{
    const QString s = GetDataStatusBatch(sProjID, sTaskCode, sModuleCode);
    iResult = s.isEmpty() ? -1 : 1;
    return statusOrZeros(s).mid(iIndex - 1, 1);
}

void StatementServices::SetDataStatusValue(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode,
                                           int iIndex, const QString& sStatusChar, int& iResult)
{
    try {
        QString s = statusOrZeros(GetDataStatusBatch(sProjID, sTaskCode, sModuleCode));
        s[iIndex - 1] = sStatusChar.at(0);
        Datam->cn.execute(QStringLiteral("delete from tDataStatus where sProjID=? and iYearLX=? and sTaskCode=? and sModuleCode=?"),
                          {sProjID, giYearLX, sTaskCode, sModuleCode});
        Datam->cn.execute(QStringLiteral("insert into tDataStatus(sProjID,iYearLX,sTaskCode,sModuleCode,sDataStatus) values(?,?,?,?,?)"),
                          {sProjID, giYearLX, sTaskCode, sModuleCode, s});
        iResult = 1;
    } catch (...) {
        recordClientError(kCommon, QStringLiteral("TCommon.SetDataStatusValue"), exceptionText(std::current_exception()));
        iResult = -1;
    }
}

void StatementServices::GetTableValue(const QString&, int, const QString&, const QString&, int, int, TCell&) {}

bool StatementServices::SaveTableValue(const QString&, int, const QString&, const QString&, int, int, TCell&) { return true; }

void StatementServices::SetCellReadOnly(int ReadOnlySign, const QString&, TCell& Cell1)
{
    if (ReadOnlySign != 5)
        return;
    for (int s = 0; s < Cell1.GetTotalSheets(); ++s)
        for (int r = 1; r < Cell1.GetRows(s); ++r)
            for (int c = 1; c < Cell1.GetCols(s); ++c)
                Cell1.SetCellInput(c, r, s, vantrel::sheet::InputLocked);
}

void StatementServices::AppendRowEx(int iStartRow, int iRowCount, int iFormatRow, int iCurrentRecord, TCell& Cell1)
{
    if (iRowCount == 0)
        return;
    auto& book = Cell1.workbook();
    const int c = Cell1.GetCurSheet();
    const int W = book.sheet(c).cols();
    const auto block = book.copyRange(c, {1, iFormatRow, W, iFormatRow});
    book.insertRows(c, iStartRow + 1, iRowCount);
    for (int i = 1; i <= iRowCount; ++i) {
        book.paste(c, 1, iStartRow + i, block);
        for (int col = 1; col <= W; ++col)
            Cell1.SetCellInput(col, iStartRow + i, c, vantrel::sheet::InputFree);
        book.sheet(c).setRowHeight(iStartRow + i, 28);
        book.sheet(c).setRowHidden(iStartRow + i, false);
    }
    for (int r = iFormatRow + 1, k = 1; r <= iFormatRow + iRowCount + iCurrentRecord; ++r, ++k)
        book.setCellNumber(c, 1, r, k);
}

void StatementServices::DeleteRows(int iBeginRow, int iCurrentRecords, TCell& Cell1)
{
    int c1, s, c2, e;
    Cell1.GetSelectRange(c1, s, c2, e);
    if (iBeginRow >= e || iBeginRow + iCurrentRecords < s)
        return;
    s = std::max(s, iBeginRow + 1);
    e = std::min(e, iBeginRow + iCurrentRecords);
    auto& book = Cell1.workbook();
    const int cur = Cell1.GetCurSheet();
    book.deleteRows(cur, s, e - s + 1);
    for (int r = iBeginRow + 1, k = 1; r <= iBeginRow + iCurrentRecords - (e - s + 1); ++r, ++k)
        book.setCellNumber(cur, 1, r, k);
}

void StatementServices::SetCellDigitalControl(int, int, int, TCell&) {}
