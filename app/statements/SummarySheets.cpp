#include "SummarySheets.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"
#include "Progress.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "Workbook.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

using vantrel::db::DataSet;
using vantrel::db::quoted;
using vantrel::sheet::CellRange;
using vantrel::sheet::Workbook;

namespace {

const QString kCaller = QStringLiteral("TfrmInputData");

QString two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// The prefix condition "the node and all projects below it"; empty for the root node "0".
QString subtreeCondition(const QString& column, const QString& id)
{
    if (id == QStringLiteral("0"))
        return {};
    return QStringLiteral(" And ") + inSubtreeSql(column, quoted(id));
}

// The dictionary rows of a table name; the column compares without regard to case (and is indexed).
QString dictionarySql(const QString& dictTable, const QString& tableName)
{
    return QStringLiteral("Select * from ") + dictTable +
           QStringLiteral(" Where ((sFormat='') or (sFormat='2') or (sFormat IS NULL)) And sTableName=") + quoted(tableName);
}

// One row of the 表4 views, with the texts as its cells show them.
struct Table4Record {
    QString id; // indented by three blanks below a record whose ID is not longer (see indentIDs)
    QString name, unit;
    std::array<double, 5> amounts{};
    double start = 0, end = 0;
};

// The blanks that indent an ID in column 1 of 表4.
const QString kIndent = QStringLiteral("   ");

// The ID of a record read with the indent before it (indentIDs drops the indent where the ID is not
// indented): the cell's form is built in one go, and kept or cut in place once the order is known.
QString indentedID(const vantrel::db::RowReader& rows, int column)
{
    // An ID of ASCII characters (every ID the project rules allow) is built from its bytes at once.
    QByteArrayView bytes;
    if (rows.textBytes(column, &bytes) && std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; })) {
        const QLatin1StringView latin(bytes.data(), bytes.size());
        QString id;
        id.reserve(kIndent.size() + latin.size());
        return id.append(kIndent).append(latin);
    }
    return kIndent + rows.asString(column);
}

// The IDs of the ordered records as column 1 shows them: indented by three blanks when the previous
// ID is not longer and this one lies more than one level below the node (`nodeLength` the length of
// the node's ID); the others lose the indent they were read with.
void indentIDs(std::vector<Table4Record>& records, qsizetype nodeLength)
{
    qsizetype previous = -1;
    for (Table4Record& r : records) {
        const qsizetype length = r.id.size() - kIndent.size();
        if (!(previous >= 0 && length >= previous && length > nodeLength + 4))
            r.id.remove(0, kIndent.size());
        previous = length;
    }
}

// The rows of the 表4 statement, read once from first to last: the values the sheet shows, without
// a copy of every column. Each ID keeps the indent it is read with (indentIDs).
std::vector<Table4Record> readTable4(const QString& sql)
{
    std::optional<vantrel::db::RowReader> rows;
    Common->ExecSQLQuery(Datam->cn, rows, sql, {});
    const auto column = [&](const QString& name) {
        const int i = rows->fieldIndex(name);
        if (i < 0)
            throw vantrel::db::DbError(QStringLiteral("找不到字段：%1").arg(name));
        return i;
    };
    const int id = column(QStringLiteral("sProjID")), name = column(QStringLiteral("sProjName")),
              unit = column(QStringLiteral("sUnitName")), start = column(QStringLiteral("fStartDate")),
              end = column(QStringLiteral("fEndDate"));
    std::array<int, 5> amounts{};
    for (int k = 0; k < 5; ++k)
        amounts[std::size_t(k)] = column(QStringLiteral("F0") + QString::number(k + 1));
    std::vector<Table4Record> out;
    for (; !rows->eof(); rows->next()) {
        Table4Record& r = out.emplace_back();
        r.id = indentedID(*rows, id);
        r.name = rows->asString(name);
        r.unit = rows->asString(unit);
        for (int k = 0; k < 5; ++k)
            r.amounts[std::size_t(k)] = rows->asFloat(amounts[std::size_t(k)]);
        r.start = rows->asFloat(start);
        r.end = rows->asFloat(end);
    }
    return out;
}

// SQLite's order of texts (BINARY, their UTF-8 bytes), that is the order of their code points: the
// order of UTF-16 units but for a surrogate pair (U+10000 and above), which comes after U+FFFF.
bool binaryLess(QStringView a, QStringView b)
{
    const auto key = [](char16_t c) { return c < 0xD800 ? c : c < 0xE000 ? c + 0x2000 : c - 0x800; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return key(a[i].unicode()) < key(b[i].unicode());
    return a.size() < b.size();
}

// The records of several views in the order of their IDs. Each view gives its rows in that order
// (grouped by the project's key): its run is merged with the rows before it, one linear pass each,
// instead of a sort of all rows by the statement. More runs than views are sorted as a whole.
void orderByID(std::vector<Table4Record>& records, qsizetype views)
{
    const auto less = [](const Table4Record& a, const Table4Record& b) {
        return binaryLess(QStringView(a.id).mid(kIndent.size()), QStringView(b.id).mid(kIndent.size()));
    };
    std::vector<std::vector<Table4Record>::iterator> ends;
    for (auto it = records.begin(); it != records.end() && qsizetype(ends.size()) <= views;)
        ends.push_back(it = std::is_sorted_until(it, records.end(), less));
    if (qsizetype(ends.size()) > views) {
        std::stable_sort(records.begin(), records.end(), less);
        return;
    }
    for (std::size_t k = 1; k < ends.size(); ++k)
        std::inplace_merge(records.begin(), ends[k - 1], ends[k], less);
}

} // namespace

// The progress window of one fill routine: started with its maximum (表4's becomes the count of its
// records once they are read), stepped, and closed at the end in every case.
class SummaryProgress {
public:
    SummaryProgress(QString caption, bool enabled, QWidget* owner) : caption_(std::move(caption)), enabled_(enabled), owner_(owner) {}
    void start(int maximum)
    {
        if (enabled_ && !run_)
            run_.emplace(caption_, maximum, owner_);
    }
    void setMaximum(int maximum)
    {
        if (run_)
            run_->setMaximum(maximum);
    }
    void step()
    {
        if (run_)
            run_->step();
    }
    void finish() { run_.reset(); }

private:
    QString caption_;
    bool enabled_;
    QWidget* owner_;
    std::optional<ProgressRun> run_;
};

namespace {

void setRowHeight(Workbook& book, int sheet, int row, int height) { book.sheet(sheet).setRowHeight(row, height); }

// One row of a 表2 section: the section's pattern row, a label and the three amounts.
void writeTable2Row(Workbook& book, int sheet, int row, const vantrel::sheet::CellBlock& pattern, const QString& label,
                    const std::array<double, 3>& amounts)
{
    book.paste(sheet, 1, row, pattern, vantrel::sheet::PasteAll, true, false);
    setRowHeight(book, sheet, row, 35);
    book.setCellText(sheet, 1, row, label);
    book.setCellNumber(sheet, 5, row, amounts[0]);
    book.setCellNumber(sheet, 6, row, amounts[1]);
    book.setCellNumber(sheet, 8, row, amounts[2]);
}

std::array<double, 3> amountsOf(const DataSet& ds, const char* f1, const char* f2, const char* f3)
{
    return {ds.asFloat(QString::fromLatin1(f1)), ds.asFloat(QString::fromLatin1(f2)), ds.asFloat(QString::fromLatin1(f3))};
}

// Fills one section of 表2 from its view (one row per year, at least one): a row "<year>年小计" per
// year below the section's pattern row at `anchor`, and in the first section also a row "其中：基本建设投入"
// per year and the section's sums in row 9. The pattern row and the row after the years are hidden.
// Returns the number of rows inserted.
int fillTable2Section(Workbook& book, int sheet, int width, int anchor, bool firstSection, DataSet& ds)
{
    const int n = ds.recordCount();
    const int perYear = firstSection ? 2 : 1;
    const auto pattern = book.copyRange(sheet, CellRange{1, anchor, width, anchor});
    book.insertRows(sheet, anchor + 1, 1);
    for (int c = 1; c <= width; ++c)
        if (auto* cell = book.sheet(sheet).cellAt(c, anchor + 1))
            cell->inputMode = vantrel::sheet::InputFree;
    if (perYear * n - 1 > 0)
        book.insertRows(sheet, anchor + 2, perYear * n - 1);
    std::array<double, 3> sums = {0, 0, 0};
    int row = anchor + 1;
    for (ds.first(); !ds.eof(); ds.next(), row += perYear) {
        const auto subtotal = amountsOf(ds, "F02", "F03", "F04");
        writeTable2Row(book, sheet, row, pattern,
                       QString::number(ds.asInteger(QStringLiteral("iYear"))) + QStringLiteral("年小计"), subtotal);
        if (!firstSection)
            continue;
        writeTable2Row(book, sheet, row + 1, pattern, QStringLiteral("  其中：基本建设投入"), amountsOf(ds, "F06", "F07", "F08"));
        for (int k = 0; k < 3; ++k)
            sums[k] += subtotal[k];
    }
    if (firstSection) {
        book.setCellNumber(sheet, 5, 9, sums[0]);
        book.setCellNumber(sheet, 6, 9, sums[1]);
        book.setCellNumber(sheet, 8, 9, sums[2]);
    }
    book.sheet(sheet).setRowHidden(anchor, true);
    book.sheet(sheet).setRowHidden(anchor + perYear * n + 1, true);
    return perYear * n;
}

// The funding totals of 表2 (column 3, rows labelled "…资金合计") over the node's subtree, from the
// module's funding table.
void fillTable2FundingTotals(Workbook& book, int sheet, const QString& fundingTable, const QString& year, const QString& projID)
{
    const QString& t = fundingTable;
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("Select sum(%1.F01) as F01,sum(%1.F02) as F02,sum(%1.F03) as F03,"
                                            "sum(%1.F04) as F04 from tProjInfo,%1 Where tProjInfo.sProjID=%1.sProjID"
                                            " And iYearLX=")
                                     .arg(t) +
                                 year + subtreeCondition(QStringLiteral("tProjInfo.sProjID"), projID));
    static const std::pair<const char*, const char*> kTotals[] = {
        {"中央财政资金合计", "F01"}, {"地方财政资金合计", "F02"}, {"单位自筹资金合计", "F03"}, {"其他资金合计", "F04"}};
    const int rows = book.sheet(sheet).rows();
    for (int r = 9; r <= rows; ++r) {
        const QString label = book.cellText(sheet, 1, r).trimmed();
        for (const auto& [text, field] : kTotals)
            if (label == QString::fromUtf8(text))
                book.setCellNumber(sheet, 3, r, ds.asFloat(QString::fromLatin1(field)));
    }
}

} // namespace

QString levelLetter(const QString& projID)
{
    const ProjectLevel* level = projectLevelOf(projID);
    return level ? level->letter : QString();
}

SummarySheets::SummarySheets(const StatementTraits& traits, Workbook& book, int sheet, QString projName, SummaryOptions options)
    : traits_(traits), book_(book), sheet_(sheet), projName_(std::move(projName)), options_(std::move(options))
{
    if (options_.operationClass.isEmpty())
        options_.operationClass = traits_.className;
}

int SummarySheets::yearOfLabel(const QString& label)
{
    bool ok = false;
    const int year = label.right(4).toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(label.right(4)).toStdString());
    return year;
}

void SummarySheets::frame(const QString& routine, const QString& caption, int maximum,
                          const std::function<void(SummaryProgress&)>& body)
{
    book_.setManualCalc(true);
    SummaryProgress progress(caption, options_.useProgress, options_.progressOwner);
    if (maximum > 0)
        progress.start(maximum);
    try {
        body(progress);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        failed_ = true;
        progress.finish();
        recordClientError(kCaller, options_.operationClass + QLatin1Char('.') + routine, text);
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
    }
    progress.finish();
    book_.setManualCalc(false);
    book_.calculateSheet(sheet_);
}

bool SummarySheets::writeHeader(const QString& sql, int idCol, int idRow, int nameCol, int nameRow, const QString& id)
{
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, sql);
    if (ds.recordCount() == 0)
        return false;
    book_.setCellText(sheet_, idCol, idRow, id);
    book_.setCellText(sheet_, nameCol, nameRow, projName_);
    return true;
}

bool SummarySheets::fillPart(const QString& dictTableName, const QString& viewSql)
{
    DataSet dict(&Datam->cnLib);
    Common->ExecSQLQuery(dict, dictionarySql(options_.dictTable, dictTableName));
    if (dict.recordCount() == 0)
        return false;
    DataSet view(&Datam->cn);
    Common->ExecSQLQuery(view, viewSql);
    if (view.recordCount() == 0)
        return false;
    for (dict.first(); !dict.eof(); dict.next())
        book_.setCellNumber(sheet_, dict.asInteger(QStringLiteral("iCol")), dict.asInteger(QStringLiteral("iRow")),
                            view.asFloat(dict.asString(QStringLiteral("sFieldName")).trimmed()));
    return true;
}

void SummarySheets::fillFixedPart(const QString& dictTableName, const QString& viewSql, const QStringList& skipped)
{
    DataSet dict(&Datam->cnLib);
    Common->ExecSQLQuery(dict, QStringLiteral("Select * from ") + options_.dictTable + QStringLiteral(" Where sTableName=") +
                                   quoted(dictTableName));
    if (dict.recordCount() == 0)
        return;
    DataSet view(&Datam->cn);
    Common->ExecSQLQuery(view, viewSql);
    if (view.recordCount() == 0)
        return;
    for (dict.first(); !dict.eof(); dict.next()) {
        const QString field = dict.asString(QStringLiteral("sFieldName")).trimmed();
        if (skipped.contains(field, Qt::CaseInsensitive))
            continue;
        book_.setCellNumber(sheet_, dict.asInteger(QStringLiteral("iCol")), dict.asInteger(QStringLiteral("iRow")), view.asFloat(field));
    }
}

void SummarySheets::GetSumTable2(const QString& sProjID)
{
    const QString year = QString::number(giYearLX);
    const QString level = levelLetter(sProjID);
    frame(QStringLiteral("GetSumTable2"), QStringLiteral("正在读入[表2]表数据..."), 5, [&](SummaryProgress& progress) {
        const int W = book_.sheet(sheet_).cols();
        int anchors[4] = {10, 13, 16, 19};
        writeHeader(QStringLiteral("Select * from tProjInfo Where sProjID=") + quoted(sProjID) +
                        QStringLiteral(" And iYearLX=") + year,
                    2, 3, 2, 4, sProjID);
        progress.step();
        for (int section = 0; section < 4; ++section) {
            DataSet ds(&Datam->cn);
            Common->ExecSQLQuery(ds, QStringLiteral("Select * from ") + traits_.viewPrefix + QStringLiteral("2_0") +
                                         QString::number(section + 1) + QLatin1Char('_') + level +
                                         QStringLiteral(" Where sProjID=") + quoted(sProjID) +
                                         QStringLiteral(" And iYearLX=") + year + QStringLiteral(" Order by iYear"));
            // The rows a section inserts move the sections below it.
            const int inserted =
                ds.recordCount() >= 1 ? fillTable2Section(book_, sheet_, W, anchors[section], section == 0, ds) : 0;
            for (int later = section + 1; later < 4; ++later)
                anchors[later] += inserted;
            progress.step();
        }
        if (!traits_.fundingTable.isEmpty())
            fillTable2FundingTotals(book_, sheet_, traits_.fundingTable, year, sProjID);
    });
}

void SummarySheets::GetSumTable3(const QString& sProjID)
{
    const QString year = QString::number(giYearLX);
    const QString level = levelLetter(sProjID);
    const int last = options_.lastPart > 0 ? options_.lastPart : 12;
    frame(QStringLiteral("GetSumTable3"), QStringLiteral("正在读入[表3]表数据..."), 12, [&](SummaryProgress& progress) {
        writeHeader(QStringLiteral("Select * from tProjInfo Where sProjID=") + quoted(sProjID) +
                        QStringLiteral(" And iYearLX=") + year,
                    3, 4, 3, 5, sProjID);
        for (int k = options_.firstPart; k <= last; ++k) {
            const QString nn = two(k);
            if (fillPart(traits_.table3DictPrefix + nn,
                         QStringLiteral("Select * from ") + traits_.viewPrefix + QStringLiteral("3_") + nn + QLatin1Char('_') +
                             level + QStringLiteral(" Where sProjID=") + quoted(sProjID) + QStringLiteral(" And iYearLX=") + year))
                progress.step();
        }
        if (options_.fixedPart)
            fillFixedPart(QStringLiteral("TBNDF01F"), QStringLiteral("Select * from ") + traits_.viewPrefix + QStringLiteral("3_0_") +
                                                          level + QStringLiteral(" Where sProjID=") + quoted(sProjID) +
                                                          QStringLiteral(" And iYearLX=") + year);
    });
}

void SummarySheets::GetSumTable4(const QString& sProjID)
{
    const QString year = QString::number(giYearLX);
    const ProjectLevel* level = projectLevelOf(sProjID);
    const QStringList views = level ? level->table4Views : QStringList();
    // The progress window shows from the start, while the records are read; then it counts them.
    frame(QStringLiteral("GetSumTable4"), QStringLiteral("正在读入[表4]表数据..."), 1, [&](SummaryProgress& progress) {
        writeHeader(QStringLiteral("Select * from tProjInfo Where sProjID=") + quoted(sProjID) +
                        QStringLiteral(" And iYearLX=") + year,
                    2, 3, 2, 4, sProjID);
        if (views.isEmpty())
            return;
        // Each view lists the projects of one level once: no row is in two of them, so the rows are
        // joined as they are (Union All), not compared to drop doubles, and ordered by ID as they are
        // read (orderByID).
        QString sql;
        for (const QString& v : views) {
            if (!sql.isEmpty())
                sql += QStringLiteral(" Union All ");
            sql += QStringLiteral("Select * from ") + traits_.viewPrefix + QStringLiteral("4_") + v +
                   QStringLiteral(" Where iYearLX=") + year + subtreeCondition(QStringLiteral("sProjID"), sProjID);
        }
        std::vector<Table4Record> records = readTable4(sql);
        orderByID(records, views.size());
        indentIDs(records, sProjID.size());
        if (records.empty())
            return;
        const int count = int(records.size());
        progress.setMaximum(count);
        auto& sheet = book_.sheet(sheet_);
        const int W = sheet.cols();
        for (int c = 1; c <= W; ++c)
            if (auto* cell = sheet.cellAt(c, 9))
                cell->inputMode = vantrel::sheet::InputFree;
        auto pattern = book_.copyRange(sheet_, CellRange{1, 9, W, 9});
        // Every cell is locked at the end: the rows of the records are made locked at once, and
        // only the others are locked afterwards.
        for (auto& cell : pattern.cells)
            cell.inputMode = vantrel::sheet::InputLocked;
        // The projects of a programme share a few dates: each is converted (a local time, slow to
        // build) once, and each pair of dates joined once; the cells of a pair share its text.
        QHash<double, QString> dateTexts;
        QHash<std::pair<double, double>, QString> periodTexts;
        auto dateText = [&](double day) {
            auto it = dateTexts.constFind(day);
            if (it != dateTexts.cend())
                return *it;
            const QDateTime t = vantrel::db::fromDayNumber(day);
            QString text;
            if (!traits_.table4DateFormat.isEmpty())
                text = t.toString(traits_.table4DateFormat);
            else
                text = t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                               : t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            dateTexts.insert(day, text);
            return text;
        };
        auto periodText = [&](double start, double end) -> const QString& {
            auto it = periodTexts.find({start, end});
            if (it == periodTexts.end())
                it = periodTexts.insert({start, end}, dateText(start) + options_.table4DateJoin + dateText(end));
            return *it;
        };
        // The rows go in at once, made from the pattern row: an insertion walks every formula of
        // the sheet, a paste every merge. The texts are the records' own, or shared (the periods).
        const int first = 10;
        book_.insertPasted(sheet_, 1, first, count, pattern);
        int r = first;
        for (const Table4Record& record : records) {
            book_.setCellOwnText(sheet_, 1, r, record.id);
            book_.setCellOwnText(sheet_, 3, r, record.name);
            book_.setCellOwnText(sheet_, 4, r, record.unit);
            for (int k = 0; k < 5; ++k)
                book_.setCellNumber(sheet_, 5 + k, r, record.amounts[std::size_t(k)]);
            if (record.end > 0)
                book_.setCellOwnText(sheet_, 10, r, periodText(record.start, record.end));
            const int best = options_.rowBestHeight ? options_.rowBestHeight(r) : 0;
            sheet.setRowHeight(r, best > 28 ? best + 4 : 32);
            ++r;
            progress.step();
        }
        for (int row = 1; row <= sheet.rows(); ++row) {
            if (row == first)
                row += count;
            for (int c = 1; c <= W; ++c)
                if (auto* cell = sheet.cellAt(c, row))
                    cell->inputMode = vantrel::sheet::InputLocked;
        }
        sheet.setRowHidden(9, true);
        sheet.setRowHidden(sheet.rows(), true);
    });
}

void SummarySheets::GetSumTable5(const QString& sProjID)
{
    const int sheetYear = options_.table5Year != 0 ? options_.table5Year : yearOfLabel(book_.sheet(sheet_).label());
    const QString year = QString::number(giYearLX);
    const QString level = levelLetter(sProjID);
    const QString dictPrefix = options_.table5DictPrefix.isEmpty() ? traits_.table5DictPrefix : options_.table5DictPrefix;
    const int last = options_.lastPart > 0 ? options_.lastPart : 12;
    frame(QStringLiteral("GetSumTable5"), QStringLiteral("正在读入[表5]表数据..."), 12, [&](SummaryProgress& progress) {
        writeHeader(QStringLiteral("Select * from tProjInfo Where sProjID=") + quoted(sProjID) +
                        QStringLiteral(" And iYearLX=") + year,
                    3, 4, 3, 5, sProjID);
        book_.setCellNumber(sheet_, 12, 3, sheetYear);
        for (int k = options_.firstPart; k <= last; ++k) {
            const QString nn = two(k);
            if (fillPart(dictPrefix + nn, QStringLiteral("Select * from ") + traits_.viewPrefix + QStringLiteral("5_") + nn +
                                              QLatin1Char('_') + level + QStringLiteral(" Where sProjID=") + quoted(sProjID) +
                                              QStringLiteral(" And iYearLX=") + year + QStringLiteral(" And iYear=") +
                                              QString::number(sheetYear)))
                progress.step();
        }
        if (options_.fixedPart)
            fillFixedPart(QStringLiteral("TBNDF01F"), QStringLiteral("Select * from ") + traits_.viewPrefix + QStringLiteral("5_0_") +
                                                          level + QStringLiteral(" Where sProjID=") + quoted(sProjID) +
                                                          QStringLiteral(" And iYearLX=") + year + QStringLiteral(" And iYear=") +
                                                          QString::number(sheetYear));
    });
}

void SummarySheets::GetSumAttachedTable2(const QString& sProjID)
{
    const QString level = levelLetter(sProjID);
    const int last = options_.lastPart > 0 ? options_.lastPart : 18;
    frame(QStringLiteral("GetSumAttachedTable2"), QStringLiteral("正在读入[附表2]表数据..."), 18, [&](SummaryProgress& progress) {
        writeHeader(QStringLiteral("Select * from tProjInfo Where sProjID=") + quoted(sProjID), options_.attachedIdCol,
                    options_.attachedIdRow, options_.attachedNameCol, options_.attachedNameRow, sProjID);
        for (int k = options_.firstPart; k <= last; ++k) {
            const QString nn = two(k);
            if (fillPart(QStringLiteral("TBPDE") + nn, QStringLiteral("Select * from vBP2_") + nn + QLatin1Char('_') + level +
                                                           QStringLiteral(" Where sProjID=") + quoted(sProjID)))
                progress.step();
        }
        if (options_.fixedPart)
            fillFixedPart(QStringLiteral("TBPDE01F"), QStringLiteral("Select * from vBP2_0_") + level + QStringLiteral(" Where sProjID=") + quoted(sProjID),
                          {QStringLiteral("C31"), QStringLiteral("C32"), QStringLiteral("F33"), QStringLiteral("C34"), QStringLiteral("C35")});
    });
}

namespace {

// The sums of the amounts F09..F28 of a base project's year in the detail table; the caller adds
// the category and group condition.
QString detailSumsSql(const QString& detailTable, const QString& sProjID, int iYear)
{
    QString sql = QStringLiteral("Select ");
    for (int f = 9; f <= 28; ++f) {
        if (f > 9)
            sql += QLatin1Char(',');
        sql += QStringLiteral("Sum(%1.F%2) as F%2").arg(detailTable, two(f));
    }
    return sql + QStringLiteral(" from ") + detailTable + QStringLiteral(" Where sProjID=") + quoted(sProjID) +
           QStringLiteral(" and iYear=") + QString::number(iYear);
}

// The Set clause of part k (1..4) of a category's yearly-table columns F<gg>01..F<gg>05: the detail
// sums F(5k+4)..F(5k+8).
QString yearTableSetClause(const DataSet& ds, const QString& gg, int k)
{
    QString set;
    for (int m = 1; m <= 5; ++m) {
        if (m > 1)
            set += QLatin1Char(',');
        set += QStringLiteral("F") + gg + two(m) + QLatin1Char('=') +
               vantrel::db::sqlNumber(ds.asFloat(QStringLiteral("F") + two(5 * k + 3 + m)));
    }
    return set;
}

// Writes the detail sums of one group (1..3: A, B, C) and category (1..6: A..F) of a base project's
// year into the group's four yearly tables.
void writeCategoryTotals(const StatementTraits& traits, const QString& sumsSql, const QString& sProjID, int iYear, int group,
                         int category)
{
    static const char kGroups[] = {'A', 'B', 'C'};
    static const char kCategories[] = {'A', 'B', 'C', 'D', 'E', 'F'};
    const QString gg = QString::number(16 + category);
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, sumsSql + QStringLiteral(" and  C03=") + quoted(QString(QLatin1Char(kCategories[category - 1]))) +
                                 QStringLiteral(" and C04=") + quoted(QString(QLatin1Char(kGroups[group - 1]))));
    for (int k = 1; k <= 4; ++k)
        Common->ExecSQLCommand(QStringLiteral("Update ") + traits.yearTablePrefix + two((group - 1) * 4 + k) +
                               QStringLiteral(" Set ") + yearTableSetClause(ds, gg, k) + QStringLiteral(" Where sProjID=") +
                               quoted(sProjID) + QStringLiteral(" and iYear=") + QString::number(iYear));
}

} // namespace

bool TotalTable5(const StatementTraits& traits, const QString& sProjID, int iYear, QWidget* progressOwner)
{
    if (traits.detailTable.isEmpty())
        return true;
    const QString sumsSql = detailSumsSql(traits.detailTable, sProjID, iYear);
    std::optional<ProgressRun> progress;
    progress.emplace(QStringLiteral("正在汇总表5数据..."), 3, progressOwner);
    try {
        for (int group = 1; group <= 3; ++group) {
            for (int category = 1; category <= 6; ++category)
                writeCategoryTotals(traits, sumsSql, sProjID, iYear, group, category);
            progress->step();
        }
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        progress.reset();
        recordClientError(kCaller, traits.className + QStringLiteral(".TotalTable5"), text);
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
        return false;
    }
    return true;
}
