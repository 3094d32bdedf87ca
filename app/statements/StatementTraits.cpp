/*
 * Builds the three module records, each starting from a copy of the one before: M begins as N and
 * changes its names, tables and the compare flag; P begins as M and turns the yearly, summary, 表2
 * and 表6 storing features off. statementTraits hands out references to function-local statics
 * built once on first use, so a reference stays valid for the life of the program.
 */
#include "StatementTraits.h"

namespace {

StatementTraits makeN()
{
    StatementTraits t;
    t.moduleCode = QStringLiteral("N");
    t.className = QStringLiteral("TfrmInputDataN");
    t.captionSuffix = QStringLiteral("（收支执行情况）");
    t.captionOpenedSep = QStringLiteral("  ");
    t.captionShowsIdAndName = false;
    t.showYearNodes = 1;
    t.yearCopies = true;
    t.summarySheets = true;
    t.attachedTable2 = false;
    t.table2Rule = true;
    t.table6Store = true;
    t.table6Copy = false;
    t.totalTable5 = true;
    t.touchesCompareAndGetData = false;
    t.setsYearDetailStatus = true;
    t.pdfBatchAsksOnYearZero = true;
    t.fundingTable = QStringLiteral("tBNDE10");
    t.viewPrefix = QStringLiteral("vBN");
    t.table3DictPrefix = QStringLiteral("TBNDF");
    t.table5DictPrefix = QStringLiteral("TBNDF");
    t.detailTable = QStringLiteral("tBNDF19");
    t.yearTablePrefix = QStringLiteral("tBNDF");
    t.table4DateFormat = QStringLiteral("yyyy-MM");
    t.trashTableD = QStringLiteral("tBNDD0");
    t.trashTableE = QStringLiteral("tBNDE0");
    t.cityStatementInnerLevel = QStringLiteral("  and Len(sRegionID)=2");
    t.reportTextClass = QStringLiteral("TfrmInputTextN");
    return t;
}

StatementTraits makeM()
{
    // M keeps N's table3DictPrefix "TBNDF" and the yearly and summary flags; only the fields set
    // below differ.
    StatementTraits t = makeN();
    t.moduleCode = QStringLiteral("M");
    t.className = QStringLiteral("TfrmInputDataM");
    t.captionSuffix = QStringLiteral("（验收审计报告）");
    t.captionOpenedSep = QStringLiteral(" ");
    t.touchesCompareAndGetData = true;
    t.fundingTable = QStringLiteral("tBMDE10");
    t.viewPrefix = QStringLiteral("vBM");
    t.table5DictPrefix = QStringLiteral("TBMDF");
    t.detailTable = QStringLiteral("tBMDF19");
    t.yearTablePrefix = QStringLiteral("tBMDF");
    // An empty format makes 表4 show its dates as yyyy-MM-dd, with the time added when it is not
    // midnight.
    t.table4DateFormat.clear();
    t.trashTableD = QStringLiteral("tBMDD0");
    t.trashTableE = QStringLiteral("tBMDE0");
    t.cityStatementInnerLevel = QStringLiteral(" and Len(sRegionID)=2");
    t.reportTextClass = QStringLiteral("TfrmInputTextM");
    return t;
}

StatementTraits makeP()
{
    // P inherits from M, among others, touchesCompareAndGetData true, table3DictPrefix "TBNDF",
    // table5DictPrefix "TBMDF" and the empty 表4 date format.
    StatementTraits t = makeM();
    t.moduleCode = QStringLiteral("P");
    t.className = QStringLiteral("TfrmInputDataP");
    t.captionSuffix = QStringLiteral("（财务验收报告）");
    t.captionOpenedSep = QStringLiteral(" ");
    t.captionShowsIdAndName = true;
    t.showYearNodes = 0;
    t.yearCopies = false;
    t.summarySheets = false;
    t.attachedTable2 = true;
    t.table2Rule = false;
    t.table6Store = false;
    t.table6Copy = true;
    t.totalTable5 = false;
    t.setsYearDetailStatus = false;
    t.pdfBatchAsksOnYearZero = false;
    // An empty funding table makes GetSumTable2 skip the funding totals. The empty detail table
    // below makes TotalTable5 return true without writing.
    t.fundingTable.clear();
    t.viewPrefix = QStringLiteral("vBP");
    t.detailTable.clear();
    t.yearTablePrefix.clear();
    t.trashTableD = QStringLiteral("tBPDD0");
    t.trashTableE = QStringLiteral("tBPDE0");
    t.cityStatementInnerLevel.clear();
    t.reportTextClass = QStringLiteral("TfrmInputTextP");
    return t;
}

} // namespace

const StatementTraits& statementTraits(const QString& moduleCode)
{
    static const StatementTraits n = makeN();
    static const StatementTraits m = makeM();
    static const StatementTraits p = makeP();
    // The comparison is exact and case-sensitive, so "m", "p" or an empty code all get N's record.
    if (moduleCode == QStringLiteral("M"))
        return m;
    if (moduleCode == QStringLiteral("P"))
        return p;
    return n;
}
