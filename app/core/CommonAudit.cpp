// The audit engine: the dictionary rule sets of the library (tRelation / vRelation) run against the
// workbook with SQLite as the evaluator, the negative-value check, the report-text check and the
// writer of one findings row. The fixed checks of each module live in CommonAuditFixed.cpp.

#include "Common.h"

#include "Amounts.h"
#include "AuditBatch.h"
#include "Database.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "Progress.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TCell.h"

#include <QLoggingCategory>
#include <QFileInfo>
#include <QSet>

using vantrel::db::DataSet;

// Diagnostic texts of the rule passes; off unless QT_LOGGING_RULES enables "vantrel.audit.debug".
Q_LOGGING_CATEGORY(lcAudit, "vantrel.audit", QtInfoMsg)

namespace {

const QString kCaller = QStringLiteral("COMMON");
const QString kRulesOperation = QStringLiteral("TCommon.VerifyRelations");

// The statement table whose dictionary rows place the columns of a checked summary view: the view
// sums that yearly (or acceptance) table, and the sheets show it in the same grid.
struct NegativeViews {
    QString module;
    QStringList views;
    QString sheetTitle;
    int defaultColumnOffset;
};

const NegativeViews kNegativeViews[] = {
    {.module = QStringLiteral("N"),
     .views = {QStringLiteral("vBN3_04_"), QStringLiteral("vBN3_08_"), QStringLiteral("vBN3_12_")},
     .sheetTitle = QStringLiteral("[项目（课题）支出情况汇总表（表3）]中第"),
     .defaultColumnOffset = 15},
    {.module = QStringLiteral("M"),
     .views = {QStringLiteral("vBM3_04_"), QStringLiteral("vBM3_08_"), QStringLiteral("vBM3_12_")},
     .sheetTitle = QStringLiteral("[项目（课题）支出情况审计汇总表（表3）]中第"),
     .defaultColumnOffset = 15},
    {.module = QStringLiteral("P"),
     .views = {QStringLiteral("vBP2_06_"), QStringLiteral("vBP2_12_"), QStringLiteral("vBP2_18_")},
     .sheetTitle = QStringLiteral("[项目（课题）支出情况财务验收认定表（附表2）]中第"),
     .defaultColumnOffset = 25},
};

// vBN3_04_ sums tBNDF04, vBP2_06_ sums tBPDE06.
QString boundTableOfView(const QString& view)
{
    const QString module = view.mid(2, 1);
    const QString number = view.mid(view.indexOf(QLatin1Char('_')) + 1, 2);
    return module == QStringLiteral("P") ? QStringLiteral("tBPDE") + number
                                          : QStringLiteral("tB") + module + QStringLiteral("DF") + number;
}

// One rule of a rule set: the library's rule row for a listed number.
struct Rule {
    int no = 0;
    bool perRow = false; // sVerifyType "M": one outcome per floating row of one table
    QString tables;      // one table, or a comma-separated list of tables and views
    QString relations;   // an expression that yields -1 where the rule holds
    QString condition;   // " and (" + the rule's own condition + ")", or empty
    QString explanation; // the message of a finding
};

Rule ruleOf(const DataSet& list)
{
    const QString condition = list.asString(QStringLiteral("sCondition")).trimmed();
    return Rule{.no = list.asInteger(QStringLiteral("iVerifyNo")),
                .perRow = list.asString(QStringLiteral("sVerifyType")) == QStringLiteral("M"),
                .tables = list.asString(QStringLiteral("sRuleTables")),
                .relations = list.asString(QStringLiteral("sRelations")),
                // Parenthesised, so that an OR in it stays inside the project.
                .condition = condition.isEmpty() ? QString() : QStringLiteral(" and (") + condition + QLatin1Char(')'),
                .explanation = list.asString(QStringLiteral("sExplanation"))};
}

// The rules of one intension run for one project (and year): each rule's statement, the rows that
// rules over tables need, and the findings. The project is ?1 and the year ?2, so that the statement
// text is the same for every record. Table names come from the library and pass the identifier
// check; a rule with a bad name fails like any broken statement.
class RulePass {
public:
    RulePass(TCommon& common, const QString& sProjID, int iYear, int intension, vantrel::sheet::TCell* grid, int& line,
             bool& error, bool& warning)
        : common_(common), sProjID_(sProjID), iYear_(iYear), intension_(intension), grid_(grid), line_(line), error_(error),
          warning_(warning), keys_(iYear != 0 ? QVariantList{sProjID, iYear} : QVariantList{sProjID})
    {}

    // Runs one rule; a broken rule is itself a finding that names it, and the other rules still run.
    void run(const Rule& rule)
    {
        try {
            common_.ExecSQLQuery(result_, rule.perRow ? perRowStatement(rule) : tablesStatement(rule), keys_);
        } catch (...) {
            reportBrokenRule(rule, exceptionText(std::current_exception()));
            return;
        }
        reportOutcomes(rule);
    }

private:
    QString yearCondition() const { return iYear_ != 0 ? QStringLiteral(" and iYear=?2") : QString(); }

    QString perRowStatement(const Rule& rule) const
    {
        return QStringLiteral("select ") + rule.relations + QStringLiteral(" as rslt,iRowID from ") +
               vantrel::db::identifier(rule.tables.trimmed()) + QStringLiteral(" where sProjID=?1") + yearCondition() +
               rule.condition;
    }

    // The tables (and views) joined on the project (and year).
    QString tablesStatement(const Rule& rule)
    {
        QStringList tables;
        for (const QString& t : TCommon::SplitString(rule.tables, QStringLiteral(",")))
            tables << vantrel::db::identifier(t.trimmed());
        QString join;
        for (const QString& t : tables) {
            join += QStringLiteral(" and ") + t + QStringLiteral(".sProjID=?1");
            if (iYear_ != 0)
                join += QStringLiteral(" and ") + t + QStringLiteral(".iYear=?2");
            ensureProjectRow(t);
        }
        for (int i = 0; i + 1 < tables.size(); ++i)
            join +=
                QStringLiteral(" and ") + tables[i] + QStringLiteral(".sProjID=") + tables[i + 1] + QStringLiteral(".sProjID");
        return QStringLiteral("select ") + rule.relations + QStringLiteral(" as rslt from ") + tables.join(QLatin1Char(',')) +
               QStringLiteral(" where 1=1") + join + rule.condition;
    }

    // A statement table without the project's row gets an empty one, so that the join finds it;
    // views are left alone. Each table is looked at once per pass.
    void ensureProjectRow(const QString& table)
    {
        if (table.startsWith(QLatin1Char('v'), Qt::CaseInsensitive) || present_.contains(table.toLower()))
            return;
        common_.ExecSQLQuery(probe_,
                             QStringLiteral("select sProjID from ") + table + QStringLiteral(" where sProjID=?1") +
                                 yearCondition() + QStringLiteral(" limit 1"),
                             keys_);
        if (probe_.eof())
            common_.ExecSQLCommand(QStringLiteral("insert into ") + table + QStringLiteral(" (sProjID,iYear) values(?1,?2)"),
                                   {sProjID_, iYear_});
        present_.insert(table.toLower());
    }

    void reportBrokenRule(const Rule& rule, const QString& error)
    {
        common_.RecordClientError(kCaller, kRulesOperation, QString::number(rule.no) + QStringLiteral(": ") + error);
        error_ = true;
        TCommon::ShowErrMsg(grid_, line_, QString::number(rule.no),
                            QStringLiteral("规则错误") + QString::number(rule.no) + QStringLiteral("：") + rule.explanation,
                            QStringLiteral("请修改"));
    }

    // Every result row whose outcome is not -1 is a finding; a per-row rule names the row.
    void reportOutcomes(const Rule& rule)
    {
        const QString kind = intension_ == 0 ? QStringLiteral("请修改") : QStringLiteral("请核实");
        for (result_.first(); !result_.eof(); result_.next()) {
            const vantrel::db::Field value = result_.field(QStringLiteral("rslt"));
            if (!value.isNull() && value.asInteger() == -1)
                continue;
            QString message = rule.explanation;
            if (rule.perRow)
                message += QStringLiteral("（第") + result_.asString(QStringLiteral("iRowID")) + QStringLiteral("行）");
            (intension_ == 0 ? error_ : warning_) = true;
            TCommon::ShowErrMsg(grid_, line_, QString::number(rule.no), message, kind);
        }
    }

    TCommon& common_;
    const QString sProjID_;
    const int iYear_;
    const int intension_;
    vantrel::sheet::TCell* grid_;
    int& line_;
    bool& error_;
    bool& warning_;
    const QVariantList keys_;
    DataSet probe_{&Datam->cn};
    DataSet result_{&Datam->cn};
    QSet<QString> present_; // tables whose row for the project (and year) is known to exist
};

} // namespace

QString TCommon::GetLevelLetter(const QString& sProjID)
{
    const ProjectLevel* level = projectLevelOf(sProjID);
    return level ? level->letter : QString();
}

int TCommon::VerifyRelation(const QString& sProjID, int iYear, const QString& sDataType, const QString& sModuleCode,
                            vantrel::sheet::TCell* CellSource, vantrel::sheet::TCell* CellGrid, int& iCurrentLine,
                            bool& bError, bool& bWarning, bool& bCellError, bool& bTextError)
{
    AuditBatch userBatch(Datam->cn);
    AuditBatch libraryBatch(Datam->cnLib);
    const ProgressHold window; // shown once for the rule passes and the fixed checks
    int rules = 0;
    {
        DataSet ds(&Datam->cnLib);
        ExecSQLQuery(ds, QStringLiteral("select distinct iVerifyNo from vRelation where iProjIDLevel=1 and sProjType=? "
                                        "and sModuleCode=?"),
                     {sDataType, sModuleCode});
        rules = ds.recordCount();
    }
    bError = false;
    bWarning = false;
    bCellError = false;
    bTextError = false;

    bool a = true, b = true;
    {
        ProgressRun progress(QStringLiteral("正在审核数据关系,请稍候..."), rules);
        a = VerifyFunction(sProjID, iYear, sDataType, sModuleCode, 0, CellSource, CellGrid, iCurrentLine, bCellError, bWarning);
        b = VerifyFunction(sProjID, iYear, sDataType, sModuleCode, 1, CellSource, CellGrid, iCurrentLine, bCellError, bWarning);
    }

    bool c = true;
    if (sDataType == QStringLiteral("D") || sDataType == QStringLiteral("E") || sDataType == QStringLiteral("F")) {
        if (sModuleCode == QStringLiteral("N"))
            c = VerifyOtherRelations_N(sProjID, iYear, sDataType, CellGrid, iCurrentLine, bCellError, bWarning);
        else if (sModuleCode == QStringLiteral("M"))
            c = VerifyOtherRelations_M(sProjID, iYear, sDataType, CellGrid, iCurrentLine, bCellError, bWarning);
        else if (sModuleCode == QStringLiteral("P") && iYear == 0)
            c = VerifyOtherRelations_P(sProjID, iYear, sDataType, CellGrid, iCurrentLine, bCellError, bWarning);
    }

    bool e = true;
    if (sDataType != QStringLiteral("F") && sDataType != QStringLiteral("A") && sModuleCode != QStringLiteral("X")) {
        e = VerifyTextFile(sProjID, sDataType);
        if (!e)
            ShowErrMsg(CellGrid, iCurrentLine, QStringLiteral("otf"), QStringLiteral("该项目（课题）尚未填写说明或报告文本"),
                       QStringLiteral("请修改"));
    }
    bTextError = !e;
    bError = bCellError || bTextError;
    if (!(a && b && c && e)) {
        bError = true;
        return -1;
    }
    return bError ? 1 : (bWarning ? 2 : 0);
}

bool TCommon::VerifyFunction(const QString& sProjID, int iYear, const QString& sProjType, const QString& sModuleCode,
                             int iVerifyIntension, vantrel::sheet::TCell*, vantrel::sheet::TCell* CellGrid,
                             int& iCurrentLine, bool& bError, bool& bWarning)
{
    qCDebug(lcAudit).noquote() << sProjType;
    qCDebug(lcAudit).noquote() << sProjID;
    AuditBatch userBatch(Datam->cn);
    AuditBatch libraryBatch(Datam->cnLib);
    try {
        // The listed rules with their rule rows, in one query (a listed number without a rule row
        // comes back with an empty sVerifyType column and is logged and skipped).
        DataSet list(&Datam->cnLib);
        ExecSQLQuery(list,
                     QStringLiteral("select v.iVerifyNo, v.iVerifyIntension, v.sTableName, r.iVerifyNo as iRuleNo, r.sVerifyType, "
                                    "r.sTableName as sRuleTables, r.sRelations, r.sCondition, r.sExplanation from "
                                    "(select distinct iVerifyNo,iVerifyIntension,sTableName from vRelation where iProjIDLevel=1 "
                                    "and sProjType=? and iVerifyIntension=? and sModuleCode=?) v left join tRelation r "
                                    "on r.iVerifyNo = v.iVerifyNo order by v.sTableName, v.iVerifyNo"),
                     {sProjType, iVerifyIntension, sModuleCode});
        ProgressRun progress(iVerifyIntension == 0 ? QStringLiteral("正在进行强制性数据关系审核, 请稍候...")
                                                   : QStringLiteral("正在进行提示性数据关系审核, 请稍候..."),
                             list.recordCount());
        RulePass pass(*this, sProjID, iYear, iVerifyIntension, CellGrid, iCurrentLine, bError, bWarning);
        for (list.first(); !list.eof(); list.next()) {
            if (list.field(QStringLiteral("iRuleNo")).isNull())
                RecordClientError(kCaller, kRulesOperation, QString::number(list.asInteger(QStringLiteral("iVerifyNo"))));
            else
                pass.run(ruleOf(list));
            progress.step();
        }
        if (iVerifyIntension == 0 && sProjType != QStringLiteral("F"))
            verifyNegativeValues(sProjID, sModuleCode, CellGrid, iCurrentLine, bError);
        return true;
    } catch (...) {
        bError = true;
        RecordClientError(kCaller, kRulesOperation, exceptionText(std::current_exception()));
        return false;
    }
}

// The three checked summary views of the module must hold no negative amount (after rounding to two
// decimals, so that noise such as -2.8e-17 is no finding). The cell named in the message is where
// the sheets show the column: the dictionary row of the table the view sums.
void TCommon::verifyNegativeValues(const QString& sProjID, const QString& sModuleCode, vantrel::sheet::TCell* CellGrid,
                                   int& iCurrentLine, bool& bError)
{
    const QString letter = GetLevelLetter(sProjID);
    const NegativeViews* views = nullptr;
    for (const NegativeViews& v : kNegativeViews)
        if (v.module == sModuleCode)
            views = &v;
    if (!views || letter.isEmpty())
        return;
    DataSet ds(&Datam->cn);
    DataSet place(&Datam->cnLib);
    for (int k = 0; k < views->views.size(); ++k) {
        const QString sql = QStringLiteral("select * from ") + views->views[k] + letter + QStringLiteral(" where sProjID=?1");
        qCDebug(lcAudit).noquote() << QStringLiteral("tSQL:") + sql << sProjID;
        ExecSQLQuery(ds, sql, {sProjID});
        if (ds.eof())
            continue;
        const QString bound = boundTableOfView(views->views[k]);
        for (int i = 2; i < ds.fieldCount(); ++i) {
            const QString column = ds.fieldName(i);
            const vantrel::db::Field f = ds.field(i);
            if (f.isNull() || !(roundAmount(f.asFloat()) < 0))
                continue;
            if (column.size() != 5 || !column.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
                continue;
            int row = column.mid(1, 2).toInt() + 1 + 24 * k;
            int col = column.mid(3, 2).toInt() + views->defaultColumnOffset;
            ExecSQLQuery(place, QStringLiteral("select iRow, iCol from tDescribeCell where sTableName=? and sFieldName=? limit 1"),
                         {bound, column});
            if (!place.eof()) {
                row = place.asInteger(QStringLiteral("iRow"));
                col = place.asInteger(QStringLiteral("iCol"));
            }
            bError = true;
            ShowErrMsg(CellGrid, iCurrentLine, QStringLiteral("6000"),
                       views->sheetTitle + QString::number(row) + QStringLiteral("行第") + QString::number(col) +
                           QStringLiteral("列的数值不允许为负。"),
                       QStringLiteral("请修改"));
        }
    }
}

bool TCommon::VerifyTextFile(const QString& sProjID, const QString&)
{
    const QFileInfo document(GetTextFileName(sProjID, QString(), gsTaskCode, gsModuleCode));
    const QFileInfo empty(GetEmptyTextFileName(gsModuleCode));
    if (!document.exists() || !empty.exists())
        return false;
    return document.lastModified() != empty.lastModified();
}

QStringList TCommon::SplitString(const QString& Source, const QString& ch)
{
    if (Source.isEmpty())
        return {};
    return Source.split(ch);
}

void TCommon::ShowErrMsg(vantrel::sheet::TCell* CellGrid, int& iCurrentLine, const QString& sErrCode,
                         const QString& sErrMsg, const QString& sType)
{
    if (!CellGrid)
        return;
    const int row = iCurrentLine;
    CellGrid->InsertRow(row, 1);
    CellGrid->SetRowHeight(1, 29, row);
    const int sheet = CellGrid->GetCurSheet();
    CellGrid->MergeCells(2, row, 5, row);
    CellGrid->SetCellAlign(2, row, sheet, 33);
    CellGrid->SetCellTextColor(6, row, sheet,
                               sType == QStringLiteral("请修改") ? CellGrid->FindColorIndex(255, 1) : -1);
    CellGrid->SetCellString(1, row, sheet, QString::number(row - 1));
    CellGrid->SetCellString(2, row, sheet, sErrMsg);
    CellGrid->SetCellString(6, row, sheet, sType);
    CellGrid->SetCellString(7, row, sheet, sErrCode);
    const int best = CellGrid->GetRowBestHeight(row);
    if (best > 28)
        CellGrid->SetRowHeight(1, best + 3, row);
    ++iCurrentLine;
}
