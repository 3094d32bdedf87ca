// The statistics query's search command: the query of the current template and the range bar, its
// run into the result list, and the list's export to Excel.
#include "Search.h"

#include "CllFile.h"
#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SearchLevelViews.h"
#include "TCell.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <stdexcept>

using vantrel::sheet::TCell;

namespace {

const QString kCaller = QStringLiteral("TfrmSearch");
const QString kKeyTable = QStringLiteral("vProjInfoWithYear");
const QString kByStatements = QStringLiteral("BR_1&5.cll"); // per-level views vBR3_
const QString kByStatistics = QStringLiteral("BR_1&6.cll"); // per-level views vBR4_

// The range bar's level boxes, in the order of the query's parts.
struct Level {
    QCheckBox* TfrmSearch::*box;
    ProjLevel level;
};
const Level kLevels[] = {{&TfrmSearch::chkProject, ProjLevel::Project},
                         {&TfrmSearch::chkTopic, ProjLevel::Topic},
                         {&TfrmSearch::chkSubTopic, ProjLevel::Subtopic},
                         {&TfrmSearch::chkTask, ProjLevel::Task}};

bool isAmount(const QString& alias)
{
    return alias.startsWith(QLatin1Char('F'));
}

// The per-level view `view` as a derived table of the same name and rows (every project of the
// level once) that totals the columns the query reads in one pass over the stored rows: each base
// row counts for the project of the level its ID begins with, and the level's own rows keep the
// projects without any. The view itself computes each column by a subquery of its own for every
// project, so a query of many amount fields would cost fields × projects subtree scans.
QString levelTotals(const QString& view, const SearchLevelSource& source, int idLength, const QStringList& columns)
{
    const QString length = QString::number(idLength);
    const QString levelRows =
        QStringLiteral(" FROM tProjInfo p WHERE length(p.sProjID) = ") + length +
        QStringLiteral(" AND p.iYearLX = (SELECT MIN(q.iYearLX) FROM tProjInfo q WHERE q.sProjID = p.sProjID)");
    if (columns.isEmpty())
        return QStringLiteral("(SELECT p.sProjID AS sProjID") + levelRows + QStringLiteral(") AS ") + view;
    QStringList nulls, values, sums;
    for (const QString& column : columns) {
        nulls << QStringLiteral("NULL AS ") + column;
        values << QStringLiteral("t.") + column;
        sums << QStringLiteral("COALESCE(SUM(%1), 0.0) AS %1").arg(column);
    }
    QStringList arms = {QStringLiteral("SELECT p.sProjID AS sProjID, 1 AS bLevel, ") + nulls.join(QStringLiteral(", ")) +
                        levelRows};
    const QString yearCondition = QString::fromStdString(source.yearCondition);
    for (const std::string& table : source.tables)
        arms << QStringLiteral("SELECT substr(t.sProjID, 1, ") + length + QStringLiteral("), 0, ") +
                    values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + QString::fromStdString(table) +
                    QStringLiteral(" t WHERE t.") + yearCondition + QStringLiteral(" AND length(t.sProjID) >= ") + length +
                    QStringLiteral(" AND EXISTS (SELECT 1 FROM tProjInfo b WHERE b.sProjID = t.sProjID AND b.iBaseFlag = 1)");
    return QStringLiteral("(SELECT sProjID, ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
           arms.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") GROUP BY sProjID HAVING MAX(bLevel) = 1) AS ") + view;
}

// The columns of `table` that `sql` reads (table.column), each once, in the order they first occur.
QStringList columnsRead(const QString& sql, const QString& table)
{
    QStringList columns;
    const QRegularExpression read(QStringLiteral("\\b") + QRegularExpression::escape(table) + QStringLiteral("\\.(\\w+)"));
    for (auto it = read.globalMatch(sql); it.hasNext();)
        if (const QString column = it.next().captured(1); !columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    return columns;
}

// The statistics tables of a query part replaced by the per-level views `prefix` of one level; the
// fixed table first, as its name contains the others'. The totalling views in the table list are
// then computed as levelTotals, under their own names.
QString levelPart(QString sql, const char* prefix, ProjLevel level)
{
    const QString letter = projectLevel(level).letter;
    const QString viewPrefix = QLatin1String(prefix);
    sql.replace(QStringLiteral("tBRDF01F"), viewPrefix + QLatin1Char('F'));
    for (int k = 1; k <= 3; ++k)
        sql.replace(QStringLiteral("tBRDF0") + QString::number(k), viewPrefix + QString::number(k) + QLatin1Char('_') + letter);

    const QString from = QStringLiteral(" from ");
    const qsizetype begin = sql.indexOf(from);
    const qsizetype end = begin < 0 ? -1 : sql.indexOf(QStringLiteral(" Where 1=1 "), begin);
    if (end < 0)
        return sql;
    QStringList tables = sql.mid(begin + from.size(), end - begin - from.size()).split(QLatin1Char(','));
    for (QString& table : tables)
        for (int k = 1; k <= 3; ++k)
            if (table == viewPrefix + QString::number(k) + QLatin1Char('_') + letter)
                table = levelTotals(table, searchLevelSource(prefix, k), projIDLength(level), columnsRead(sql, table));
    sql.replace(begin + from.size(), end - begin - from.size(), tables.join(QLatin1Char(',')));
    return sql;
}

// The result list's columns: an empty first one 10 wide, then one per checked field captioned as its
// node, as wide as the caption, amounts right-aligned. Each column keeps the alias of its field: the
// export treats the columns the list was built with, whatever is ticked in the field tree since.
void setResultColumns(QTreeWidget* list, const QTreeWidget* fieldTree, const QList<SearchField>& fields)
{
    QStringList captions = {QString()};
    for (int i = 0; i < fieldTree->topLevelItemCount(); ++i)
        if (fieldTree->topLevelItem(i)->checkState(0) == Qt::Checked)
            captions << fieldTree->topLevelItem(i)->text(0);
    list->setColumnCount(static_cast<int>(captions.size()));
    list->setHeaderLabels(captions);
    list->setColumnWidth(0, 10);
    const QFontMetrics metrics(list->header()->font());
    for (int c = 1; c < captions.size(); ++c) {
        list->headerItem()->setData(c, TCommon::StringData2Role, fields[c - 1].aliasName);
        list->setColumnWidth(c, metrics.horizontalAdvance(captions[c]) + 10 + 16);
        if (isAmount(fields[c - 1].aliasName))
            list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The list row of the current record: an empty caption, then each field by its alias; amounts with
// two decimals, right-aligned.
QTreeWidgetItem* resultRow(const vantrel::db::DataSet& ds, const QList<SearchField>& fields)
{
    auto* row = new QTreeWidgetItem;
    for (int c = 0; c < fields.size(); ++c) {
        const QString& alias = fields[c].aliasName;
        if (isAmount(alias)) {
            row->setText(c + 1, QString::number(ds.asFloat(alias), 'f', 2));
            row->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            row->setText(c + 1, ds.asString(alias));
        }
    }
    return row;
}

} // namespace

QList<SearchField> TfrmSearch::CheckedFields() const
{
    QList<SearchField> fields;
    for (int i = 0; i < tvResultField->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tvResultField->topLevelItem(i);
        if (node->checkState(0) == Qt::Checked)
            fields.append({TCommon::NodeStringData(node), TCommon::NodeStringData2(node)});
    }
    return fields;
}

QString TfrmSearch::ConditionText(int col, int row, int sheet) const
{
    if (Cell1->GetCellNumType(col, row, sheet) == 1) {
        const QString shown = Cell1->GetCellString(col, row, sheet);
        if (shown.trimmed().isEmpty())
            return shown;
        return QLocale::c().toString(Cell1->GetCellDouble(col, row, sheet), 'g', 15);
    }
    return Cell1->GetCellString(col, row, sheet);
}

SearchQuery TfrmSearch::GetSearchSql(const QString& sFileName, const QString& sKeyTable, const QString& sKeyField,
                                     const QString& sKeyValueType)
{
    return ::GetSearchSql(sFileName, sKeyTable, sKeyField, sKeyValueType, CheckedFields(),
                          [this](int col, int row, int sheet) { return ConditionText(col, row, sheet); });
}

SearchQuery TfrmSearch::SearchSql()
{
    const bool special = sLoadFileName == kByStatements || sLoadFileName == kByStatistics;
    const SearchQuery base = GetSearchSql(sLoadFileName == kByStatements ? kByStatistics : sLoadFileName, kKeyTable,
                                          QStringLiteral("sProjID"), QStringLiteral("C"));
    if (base.isEmpty())
        return {};

    // The range bar: years typed in the edits, and the ID lengths of the checked levels.
    SearchQuery extra;
    const std::pair<QLineEdit*, const char*> years[] = {{edtYearLXFrom, " And vProjInfoWithYear.iYearLX>=?"},
                                                        {edtYearLXTo, " And vProjInfoWithYear.iYearLX<=?"},
                                                        {edtPeriodFrom, " And vProjInfoWithYear.iMinYear>=?"},
                                                        {edtPeriodTo, " And vProjInfoWithYear.iMaxYear<=?"}};
    for (const auto& [edit, condition] : years)
        if (!edit->text().isEmpty()) {
            extra.sql += QLatin1String(condition);
            extra.params << edit->text().toInt();
        }
    QStringList lengths;
    for (const Level& level : kLevels)
        if ((this->*level.box)->isChecked())
            lengths << QString::number(projIDLength(level.level));
    extra.sql +=
        QStringLiteral(" And length(vProjInfoWithYear.sProjID) in (") + lengths.join(QLatin1Char(',')) + QLatin1Char(')');

    const QString order = QStringLiteral(" Order by ") + kSearchKeyAlias;
    if (!special)
        return {base.sql + extra.sql + order, base.params + extra.params};

    // One part per checked level over its per-level views, joined by Union; the order clause ends
    // the whole union (SQLite accepts it only there).
    const char* prefix = sLoadFileName == kByStatements ? kSearchStatementsViews : kSearchStatisticsViews;
    SearchQuery query;
    for (const Level& level : kLevels) {
        if (!(this->*level.box)->isChecked())
            continue;
        const bool keepTables = sLoadFileName == kByStatistics && level.level == ProjLevel::Task;
        if (!query.isEmpty())
            query.sql += QStringLiteral(" Union ");
        query.sql += (keepTables ? base.sql : levelPart(base.sql, prefix, level.level)) + extra.sql;
        query.params += base.params + extra.params;
    }
    query.sql += order;
    return query;
}

void TfrmSearch::btnSearchClick()
{
    if (!chkProject->isChecked() && !chkTopic->isChecked() && !chkSubTopic->isChecked() && !chkTask->isChecked()) {
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("您没有选择查询范围，无法进行查询！"));
        return;
    }
    runGuarded(kCaller, QStringLiteral("TfrmSearch.btnSearchClick"), [&] {
        const QList<SearchField> fields = CheckedFields();
        lvResult->clear();
        setResultColumns(lvResult, tvResultField, fields);
        Cell1->SaveEdit();
        const SearchQuery query = SearchSql();
        if (query.isEmpty())
            return;
        vantrel::db::DataSet ds(&Datam->cn);
        Common->ExecSQLQuery(ds, query.sql, query.params);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(ds.recordCount());
        for (ds.first(); !ds.eof(); ds.next())
            rows << resultRow(ds, fields);
        lvResult->addTopLevelItems(rows);
        pgcRight->setCurrentWidget(tsResult);
    });
}

void TfrmSearch::GetPrintCurInfo()
{
    Cell2->closefile();
    const QString templateFile = programPath(QStringLiteral("Cell\\Search\\SearchInfo.cll"));
    if (Cell2->OpenFile(templateFile) != 1 || Cell2->GetTotalSheets() == 0)
        throw vantrel::sheet::TemplateFileError(templateFile, Cell2->openFailure());
    const int sheet = Cell2->GetCurSheet();
    const int columns = lvResult->columnCount();
    if (Cell2->GetCols(sheet) < columns)
        Cell2->InsertCol(Cell2->GetCols(sheet), columns - Cell2->GetCols(sheet), sheet);
    for (int c = 1; c < columns; ++c) {
        Cell2->SetCellString(c, 1, sheet, lvResult->headerItem()->text(c));
        Cell2->SetColWidth(1, std::max(80, lvResult->columnWidth(c)), c, sheet);
    }
    for (int r = 0; r < lvResult->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = lvResult->topLevelItem(r);
        Cell2->InsertRow(Cell2->GetRows(sheet), 1, sheet);
        for (int c = 1; c < columns; ++c) {
            // Amounts go out as numbers of two decimals, so that Excel can total them.
            if (isAmount(lvResult->headerItem()->data(c, TCommon::StringData2Role).toString())) {
                Cell2->SetCellNumType(c, r + 2, sheet, 1);
                Cell2->SetCellDigital(c, r + 2, sheet, 2);
                Cell2->SetCellDouble(c, r + 2, sheet, QLocale::c().toDouble(item->text(c)));
            } else {
                Cell2->SetCellString(c, r + 2, sheet, item->text(c));
            }
        }
    }
}

void TfrmSearch::btnToExcelClick()
{
    runGuarded(kCaller, QStringLiteral("TfrmSearch.btnToExcelClick"), [&] {
        GetPrintCurInfo();
        Common->DumpCellToExcel(Cell2, QString(), Cell2->GetCurSheet());
    });
}
