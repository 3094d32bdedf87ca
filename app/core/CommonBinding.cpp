// Statement binding through the cell dictionary: values move between a sheet of the spreadsheet
// control and the statement tables as tDescribeCell (or tDescribeCellPrint) prescribes, plus the
// input modes of bound cells and the row operations of floating row areas.
//
// Row mapping, the same for load, save and unlocking: a fixed-table cell sits at iRow when it lies
// above the floating area (iTitle = 1), else at iRow + the rows added to the area; record k of a
// floating table sits at iRow + k.

#include "Common.h"

#include "Amounts.h"
#include "Datam.h"
#include "SheetSetup.h"
#include "ErrorLog.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TCell.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

#include <stdexcept>

using vantrel::db::DataSet;
using vantrel::db::identifier;
using vantrel::sheet::TCell;

namespace {

const QString kCaller = QStringLiteral("COMMON");
// Bound parameters per statement: SQLite's smallest compiled-in limit, so every build takes it.
constexpr int kMaxParams = 999;
// Rows per insert of a floating area: an insert of more rows hardly runs faster, but takes longer
// to prepare the first time.
constexpr int kRowsPerInsert = 20;

bool isTextField(const QString& field)
{
    return field.startsWith(QLatin1Char('C'), Qt::CaseInsensitive) || field.startsWith(QLatin1Char('S'), Qt::CaseInsensitive);
}

// A name folded for comparing without regard to case (plain names are lowered without tables).
QString folded(const QString& name)
{
    QString out = name;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if (c >= 0x80)
            return name.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            ch = QChar(c + (u'a' - u'A'));
    }
    return out;
}

// One row of the cell dictionary, as the binding reads it.
struct BoundCell {
    QString sheetName;
    QString field;
    int row = 0;
    int col = 0;
    int title = 0;
    QString format;
    QString control;
    int changeStr = 0;
    QString key;            // the field's name folded, for finding its column
    bool textField = false; // isTextField(field), found once
    bool zeroBlank = false; // sControl "3": a zero is left blank

    bool coded() const { return format == QStringLiteral("4"); }
    // The row of a fixed-table cell when `addedRows` rows were added to the sheet's floating area.
    int fixedRow(int addedRows) const { return title == 1 ? row : row + addedRows; }
};

// A dataset's current record read by column index, as a RowReader reads its row.
struct CurrentRecord {
    const DataSet& ds;
    QString asString(int column) const { return ds.field(column).asString(); }
    double asFloat(int column) const { return ds.field(column).asFloat(); }
    int asInteger(int column) const { return ds.field(column).asInteger(); }
};
CurrentRecord recordOf(const DataSet& ds) { return {ds}; }
const vantrel::db::RowReader& recordOf(const vantrel::db::RowReader& rows) { return rows; }

// The dictionary rows of a query from its current record on (a DataSet or a RowReader);
// `bindingOnly` leaves out the unbound ones (sFormat "1"). The columns are found once per query,
// not once per row.
template <typename Rows>
std::vector<BoundCell> boundCells(Rows& rows, bool bindingOnly = false)
{
    std::vector<BoundCell> cells;
    if (rows.eof())
        return cells;
    const auto column = [&rows](const QString& name) {
        const int i = rows.fieldIndex(name);
        if (i < 0)
            throw vantrel::db::DbError(QStringLiteral("找不到字段：%1").arg(name));
        return i;
    };
    const int sheetName = column(QStringLiteral("sSheetName")), field = column(QStringLiteral("sFieldName"));
    const int row = column(QStringLiteral("iRow")), col = column(QStringLiteral("iCol"));
    const int format = column(QStringLiteral("sFormat")), control = column(QStringLiteral("sControl"));
    const int title = rows.fieldIndex(QStringLiteral("iTitle")), changeStr = rows.fieldIndex(QStringLiteral("iChangeStr"));
    for (; !rows.eof(); rows.next()) {
        const auto& record = recordOf(rows);
        BoundCell c;
        c.field = identifier(record.asString(field).trimmed());
        c.format = record.asString(format).trimmed();
        if (bindingOnly && c.format == QStringLiteral("1"))
            continue;
        c.sheetName = record.asString(sheetName);
        c.row = record.asInteger(row);
        c.col = record.asInteger(col);
        c.title = title >= 0 ? record.asInteger(title) : 0;
        c.control = record.asString(control).trimmed();
        c.changeStr = changeStr >= 0 ? record.asInteger(changeStr) : 0;
        c.key = folded(c.field);
        c.textField = isTextField(c.field);
        c.zeroBlank = c.control == QStringLiteral("3");
        cells.push_back(std::move(c));
    }
    return cells;
}

// Dictionary rows read once and kept while the library holds the same data: a workbook's load and
// save ask the same questions of the dictionary for every sheet, each time a project is opened.
class DictionaryMemo {
public:
    // One table bound on a sheet, as the distinct query of a sheet's tables gives it.
    struct Table {
        QString name; // trimmed, checked where it is used
        QString sheetName;
        bool fixed = false;
    };
    using Tables = std::shared_ptr<const std::vector<Table>>;
    using Cells = std::shared_ptr<const std::vector<BoundCell>>;

    Tables tables(TCommon& common, vantrel::db::Connection& cn, const QString& sql, const QVariantList& params)
    {
        const QString key = keyOf(cn, sql, params);
        if (const auto it = tables_.constFind(key); it != tables_.cend())
            return it.value();
        DataSet ds(&cn);
        common.ExecSQLQuery(ds, sql, params);
        auto rows = std::make_shared<std::vector<Table>>();
        for (ds.first(); !ds.eof(); ds.next())
            rows->push_back({ds.asString(QStringLiteral("sTableName")).trimmed(), ds.asString(QStringLiteral("sSheetName")),
                             ds.asInteger(QStringLiteral("iFixedTable")) != 0});
        return remember(tables_, key, Tables(std::move(rows)));
    }

    // The bound cells of a dictionary query (the unbound ones left out).
    Cells cells(TCommon& common, vantrel::db::Connection& cn, const QString& sql, const QVariantList& params)
    {
        const QString key = keyOf(cn, sql, params);
        if (const auto it = cells_.constFind(key); it != cells_.cend())
            return it.value();
        std::optional<vantrel::db::RowReader> rows;
        common.ExecSQLQuery(cn, rows, sql, params);
        return remember(cells_, key, Cells(std::make_shared<std::vector<BoundCell>>(boundCells(*rows, true))));
    }

private:
    // The key of a query; what was kept is dropped first when the library may have changed.
    QString keyOf(vantrel::db::Connection& cn, const QString& sql, const QVariantList& params)
    {
        const vantrel::db::Connection::Stamp stamp = cn.stamp();
        if (&cn != connection_ || !(stamp == stamp_)) {
            tables_.clear();
            cells_.clear();
            connection_ = &cn;
            stamp_ = stamp;
        }
        QString key = sql;
        for (const QVariant& p : params)
            key += QLatin1Char('\x1f') + QString::number(p.userType()) + QLatin1Char(':') + p.toString();
        return key;
    }
    template <typename Map, typename Value>
    Value remember(Map& map, const QString& key, Value value)
    {
        if (map.size() >= kMaxEntries) // a bound on what is kept; the next queries fill it again
            map.clear();
        map.insert(key, value);
        return value;
    }

    static constexpr qsizetype kMaxEntries = 4096;
    vantrel::db::Connection* connection_ = nullptr;
    vantrel::db::Connection::Stamp stamp_;
    QHash<QString, Tables> tables_;
    QHash<QString, Cells> cells_;
};

DictionaryMemo& dictionary()
{
    static DictionaryMemo memo;
    return memo;
}

// The tables bound on one sheet of a template. Load and save ask with the same text, so that a
// save after a load finds them kept.
DictionaryMemo::Tables sheetTables(TCommon& common, const QString& dict, const QString& sFileName, int iSheetIndex)
{
    return dictionary().tables(common, Datam->cnLib,
                               QStringLiteral("select distinct sTableName, sSheetName, iFixedTable from ") + dict +
                                   QStringLiteral(" where sFileName=? and iSheetIndex=?"),
                               {sFileName, iSheetIndex});
}

// The bound cells of one table of a sheet, as the dictionary rows under `where` give them.
DictionaryMemo::Cells tableCells(TCommon& common, const QString& dict, const QString& where, const QVariantList& params)
{
    return dictionary().cells(common, Datam->cnLib, QStringLiteral("select * from ") + dict + where, params);
}

// The column of each bound cell in a data query, looked up once per query instead of once per
// value.
template <typename Rows>
std::vector<int> columnIndexes(const Rows& ds, const std::vector<BoundCell>& cells)
{
    QHash<QString, int> byName;
    byName.reserve(ds.fieldCount());
    for (int i = ds.fieldCount() - 1; i >= 0; --i) // the first of equal names wins
        byName.insert(folded(ds.fieldName(i)), i);
    std::vector<int> indexes;
    indexes.reserve(cells.size());
    for (const BoundCell& c : cells) {
        const int index = byName.value(c.key, -1);
        if (index < 0)
            throw vantrel::db::DbError(QStringLiteral("找不到字段：%1").arg(c.field));
        indexes.push_back(index);
    }
    return indexes;
}

// The coded values of the fields of one template, read once per operation.
class CodeTables {
public:
    CodeTables(TCommon& common, QString fileName) : common_(common), fileName_(std::move(fileName)) {}

    QString text(const QString& sheetName, const QString& field, int code)
    {
        const List& list = listFor(sheetName, field);
        for (const auto& [value, text] : list)
            if (value == code)
                return text;
        return {};
    }
    // -1 when the text has no code.
    int code(const QString& sheetName, const QString& field, const QString& text)
    {
        const List& list = listFor(sheetName, field);
        for (const auto& [value, t] : list)
            if (t == text)
                return value;
        return -1;
    }
    // The texts as a drop list: each entry followed by LF CR.
    QString dropList(const QString& sheetName, const QString& field)
    {
        QString items;
        for (const auto& entry : listFor(sheetName, field))
            items += entry.second + QStringLiteral("\n\r");
        return items;
    }

private:
    using List = std::vector<std::pair<int, QString>>;
    const List& listFor(const QString& sheetName, const QString& field)
    {
        const QString key = sheetName.toLower() + QLatin1Char('\x1f') + field.toLower();
        auto it = lists_.find(key);
        if (it != lists_.end())
            return it.value();
        DataSet ds(&Datam->cnLib);
        common_.ExecSQLQuery(ds,
                             QStringLiteral("select sValue, iValue from tTransferCtrl where sFileName=? and sSheetName=? "
                                            "and sFieldName=? order by rowid"),
                             {fileName_, sheetName, field});
        List list;
        for (ds.first(); !ds.eof(); ds.next())
            list.emplace_back(ds.asInteger(QStringLiteral("iValue")), ds.asString(QStringLiteral("sValue")));
        return lists_.insert(key, std::move(list)).value();
    }

    TCommon& common_;
    QString fileName_;
    QHash<QString, List> lists_;
};

// A statement of a save that failed, with what is needed to name the field at fault.
struct SaveFailure : std::runtime_error {
    SaveFailure(const QString& message, QString field, QString shown = QString())
        : std::runtime_error(message.toStdString()), field(std::move(field)), shown(std::move(shown)) {}
    // A failed statement: the field at fault is looked for only when a value was too long.
    SaveFailure(const vantrel::db::DbError& e, const std::function<QString()>& findField)
        : std::runtime_error(e.what()), cause(std::current_exception()),
          field(e.cause() == vantrel::db::DbError::Cause::ValueTooLong ? findField() : QString()),
          tooLong(e.cause() == vantrel::db::DbError::Cause::ValueTooLong) {}
    std::exception_ptr cause; // the database error, for the reason shown to the user
    QString field;
    QString shown; // the message for the user when it is not the usual one
    bool tooLong = false;
};

// The key of a replayed statement: " where k1=? and k2=? ...".
QString keyCondition(const QStringList& keyColumns)
{
    QString where;
    for (const QString& k : keyColumns)
        where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + k + QStringLiteral("=?");
    return where;
}

// The first field whose value fails on its own, set one field at a time on the keyed row; empty
// when none does. A failing key row (when it has to be inserted first) names no field.
QString firstFailingField(vantrel::db::Connection& cn, const QString& table, const QStringList& keyColumns,
                          const QVariantList& keyValues, const std::vector<BoundCell>& cells, const QVariantList& values,
                          bool insertKeyRow)
{
    try {
        if (insertKeyRow)
            cn.execute(QStringLiteral("insert into ") + table + QStringLiteral(" (") + keyColumns.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (") + QStringLiteral("?, ").repeated(keyColumns.size() - 1) +
                           QStringLiteral("?)"),
                       keyValues);
    } catch (const vantrel::db::DbError&) {
        return {};
    }
    const QString where = keyCondition(keyColumns);
    for (size_t i = 0; i < cells.size(); ++i) {
        try {
            cn.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + cells[i].field + QStringLiteral("=?") +
                           where,
                       QVariantList{values.at(static_cast<int>(i))} + keyValues);
        } catch (const vantrel::db::DbError&) {
            return cells[i].field;
        }
    }
    return {};
}

// The field at fault when a statement of a save failed: the statement is replayed one field at a
// time inside a savepoint that is always rolled back. Empty when no single field fails.
QString failingField(const QString& table, const QStringList& keyColumns, const QVariantList& keyValues,
                     const std::vector<BoundCell>& cells, const QVariantList& values, bool insertKeyRow)
{
    vantrel::db::Connection& cn = Datam->cn;
    QString bad;
    try {
        cn.execute(QStringLiteral("savepoint field_check"));
        bad = firstFailingField(cn, table, keyColumns, keyValues, cells, values, insertKeyRow);
        cn.execute(QStringLiteral("rollback to field_check"));
        cn.execute(QStringLiteral("release field_check"));
    } catch (...) {
    }
    return bad;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Coded values

QString TCommon::GetStringFromData(const QString& sFileName, const QString& sSheetName, const QString& /*sTableName*/,
                                   const QString& sFieldName, int iValue)
{
    try {
        DataSet ds(&Datam->cnLib);
        ExecSQLQuery(ds, QStringLiteral("select sValue from tTransferCtrl where sFileName=? and sSheetName=? and sFieldName=? "
                                        "and iValue=? limit 1"),
                     {sFileName, sSheetName, sFieldName, iValue});
        return ds.eof() ? QString() : ds.asString(QStringLiteral("sValue"));
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.GetStringFromData"), exceptionText(std::current_exception()));
        return {};
    }
}

int TCommon::GetDataFromString(const QString& sFileName, const QString& sSheetName, const QString& /*sTableName*/,
                               const QString& sFieldName, const QString& sValue)
{
    try {
        DataSet ds(&Datam->cnLib);
        ExecSQLQuery(ds, QStringLiteral("select iValue from tTransferCtrl where sFileName=? and sSheetName=? and sFieldName=? "
                                        "and sValue=? limit 1"),
                     {sFileName, sSheetName, sFieldName, sValue});
        return ds.eof() ? -1 : ds.asInteger(QStringLiteral("iValue"));
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.GetDataFromString"), exceptionText(std::current_exception()));
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Load

namespace {

// One load or store of a sheet: the project and year, the sheet and its template, the dictionary
// table (checked) and the number of data rows now in the sheet's floating area.
struct SheetCall {
    QString projID;
    int year = 0;
    int sheet = 0;
    QString fileName;
    QString dict;
    int rowCount = 0;
};

// The sheet's name as the first of its bound tables gives it.
QString sheetNameOf(const DictionaryMemo::Tables& tables)
{
    return tables->empty() ? QString() : tables->front().sheetName;
}

// The project record and its yearless views are read without the year.
bool readWithoutYear(const QString& lowerTable)
{
    return lowerTable == QStringLiteral("tprojinfo") || lowerTable == QStringLiteral("vprojinfo") ||
           lowerTable.startsWith(QStringLiteral("vbn6")) || lowerTable.startsWith(QStringLiteral("vbm6"));
}

// A table other than the project record gets an empty record for the project and year when it
// has none; views never do.
bool takesEmptyRecord(const QString& lowerTable)
{
    return !lowerTable.startsWith(QLatin1Char('v')) && lowerTable != QStringLiteral("tprojinfo");
}

// Each table bound on the sheet, its name checked, handed to the load or store for its kind; the
// progress window steps before each.
template <typename Pass>
void passTables(Pass& pass, const DictionaryMemo::Tables& tables, ProgressRun& progress)
{
    for (const DictionaryMemo::Table& bound : *tables) {
        progress.step();
        const QString table = identifier(bound.name);
        if (bound.fixed)
            pass.fixedTable(table);
        else
            pass.floatingTable(table);
    }
}

// Fills one sheet from the tables bound on it, a table at a time.
class SheetLoad {
public:
    SheetLoad(TCommon& common, TCell& cell, const SheetCall& call, QString sheetName)
        : common_(common), cell_(cell), call_(call), sheetName_(std::move(sheetName)), codes_(common, call.fileName)
    {}

    // The project's one record of the table, each bound cell at its row (shifted below the area).
    void fixedTable(const QString& table)
    {
        const DictionaryMemo::Cells kept =
            tableCells(common_, call_.dict, QStringLiteral(" where sSheetName=? and sTableName=? and sFileName=?"),
                       {sheetName_, table, call_.fileName});
        const std::vector<BoundCell>& cells = *kept;
        if (!readFixedRecord(table))
            return;
        const std::vector<int> columns = columnIndexes(rsData_, cells);
        const CurrentRecord record{rsData_};
        for (size_t i = 0; i < cells.size(); ++i)
            fill(cells[i], record, columns[i], cells[i].fixedRow(call_.rowCount));
    }

    // The project's records in iRowID order, record k in the rows iRow + k of the area.
    void floatingTable(const QString& table)
    {
        const DictionaryMemo::Cells kept =
            tableCells(common_, call_.dict, QStringLiteral(" where sFileName=? and sSheetName=? and sTableName=?"),
                       {call_.fileName, sheetName_, table});
        const std::vector<BoundCell>& cells = *kept;
        // The records are read as they come: they are many, and each is read once.
        const QString select =
            QStringLiteral("select * from ") + table + QStringLiteral(" where sProjID=? and iYear=? order by iRowID");
        std::optional<vantrel::db::RowReader> records;
        common_.ExecSQLQuery(Datam->cn, records, select, {call_.projID, call_.year});
        const std::vector<int> columns = records->eof() ? std::vector<int>() : columnIndexes(*records, cells);
        for (int k = 1; !records->eof(); records->next(), ++k) {
            for (size_t i = 0; i < cells.size(); ++i)
                fill(cells[i], *records, columns[i], cells[i].row + k);
            if (!cells.empty())
                fitRowHeight(cells.front().row + k);
        }
    }

private:
    // Reads the project's record into rsData_, adding an empty one first where the table takes
    // one; false when there is none.
    bool readFixedRecord(const QString& table)
    {
        const QString lower = table.toLower();
        const bool noYear = readWithoutYear(lower);
        const QString select = QStringLiteral("select * from ") + table + QStringLiteral(" where sProjID=?") +
                               (noYear ? QString() : QStringLiteral(" and iYear=?"));
        const QVariantList key = noYear ? QVariantList{call_.projID} : QVariantList{call_.projID, call_.year};
        common_.ExecSQLQuery(rsData_, select, key);
        if (rsData_.eof() && takesEmptyRecord(lower)) {
            common_.ExecSQLCommand(QStringLiteral("insert into ") + table + QStringLiteral(" (sProjID, iYear) values (?, ?)"),
                                   {call_.projID, call_.year});
            common_.ExecSQLQuery(rsData_, select, key);
        }
        return !rsData_.eof();
    }

    // Writes one column value into its cell: coded values as their text, text fields as text,
    // numbers as numbers (a zero left blank where the dictionary asks for it).
    // A cell that carries a template formula (a stored total) keeps its formula: the total is
    // recomputed from the loaded entries rather than frozen at the stored value.
    // `rows` is the data query on its current record, `column` the bound cell's column in it.
    template <typename Rows>
    void fill(const BoundCell& c, const Rows& rows, int column, int row)
    {
        const int sheet = call_.sheet;
        if (!cell_.GetCellFormula(c.col, row, sheet).isEmpty())
            return;
        if (c.coded())
            cell_.SetCellString(c.col, row, sheet, codes_.text(sheetName_, c.field, rows.asInteger(column)));
        else if (c.textField)
            cell_.SetCellString(c.col, row, sheet, rows.asString(column));
        else if (const double number = rows.asFloat(column); !(c.zeroBlank && number == 0))
            cell_.SetCellDouble(c.col, row, sheet, number);
    }

    // A filled row of the area is as high as its text needs, and never lower than 32.
    void fitRowHeight(int row)
    {
        const int best = cell_.GetRowBestHeight(row);
        cell_.SetRowHeight(1, best <= 28 ? 32 : best + 4, row, cell_.GetCurSheet());
    }

    TCommon& common_;
    TCell& cell_;
    const SheetCall& call_;
    QString sheetName_;
    CodeTables codes_;
    DataSet rsData_{&Datam->cn};
};

} // namespace

void TCommon::GetTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                            int iRowCount, int iSheetIndex, TCell* Cell1)
{
    std::optional<ProgressRun> progress;
    const bool manual = Cell1 ? Cell1->CalcManaually() : false;
    try {
        if (!Cell1)
            throw std::invalid_argument("no sheet control");
        const SheetCall call{sProjID, iYear, iSheetIndex, sFileName, identifier(sDictTableName), iRowCount};
        const DictionaryMemo::Tables tables = sheetTables(*this, call.dict, sFileName, iSheetIndex);
        const QString sheetName = sheetNameOf(tables);
        progress.emplace(QStringLiteral("正在读入[") + sheetName + QStringLiteral("]表数据..."), static_cast<int>(tables->size()));
        SheetLoad load(*this, *Cell1, call, sheetName);
        Cell1->setCalcManaually(true);
        passTables(load, tables, *progress);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        if (progress)
            progress->finish();
        RecordClientError(kCaller, QStringLiteral("TCommon.GetTableValue"), text);
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, userErrorText(std::current_exception()));
    }
    if (Cell1)
        Cell1->setCalcManaually(manual);
}

// ---------------------------------------------------------------------------------------------
// Save

namespace {

// What a failed store names: the sheet, and the field being stored when it failed.
struct StoreState {
    QString sheetName;
    QString field;
};

// The insert of a floating area's rows, several rows per statement. The full chunks share one
// statement text, so one prepared insert serves them all; only a shorter last chunk has a text
// (and a statement) of its own.
class AreaInsert {
public:
    AreaInsert(const QString& table, const std::vector<BoundCell>& cells, int rowCount)
        : table_(table), perRow_(3 + static_cast<int>(cells.size())),
          rowsPerStatement_(qMax(1, qMin(kMaxParams / perRow_, kRowsPerInsert)))
    {
        columns_ = QStringLiteral("sProjID, iYear, iRowID");
        for (const BoundCell& c : cells)
            columns_ += QStringLiteral(", ") + c.field;
        placeholders_ = QLatin1Char('(') + QStringLiteral("?, ").repeated(perRow_ - 1) + QStringLiteral("?)");
        fullRows_ = qMin(rowsPerStatement_, rowCount);
        fullChunk_ = textOf(qMax(1, fullRows_));
    }

    int perRow() const { return perRow_; }
    int rowsPerStatement() const { return rowsPerStatement_; }
    // The statement that inserts `rows` rows.
    QString statement(int rows) const { return rows == fullRows_ ? fullChunk_ : textOf(rows); }

private:
    QString textOf(int rows) const
    {
        return QStringLiteral("insert into ") + table_ + QStringLiteral(" (") + columns_ + QStringLiteral(") values ") +
               (placeholders_ + QStringLiteral(", ")).repeated(rows - 1) + placeholders_;
    }

    QString table_;
    int perRow_;
    int rowsPerStatement_;
    QString columns_;
    QString placeholders_;
    int fullRows_ = 0;
    QString fullChunk_;
};

// The field at fault in a failed insert of `rows` area rows: the field of the first row that fails
// on its own, else the table's first field.
QString failingAreaField(const QString& table, const std::vector<BoundCell>& cells, const QVariantList& params, int rows,
                         int perRow)
{
    QString bad;
    for (int i = 0; i < rows && bad.isEmpty(); ++i) {
        const QVariantList row = params.mid(i * perRow, perRow);
        bad = failingField(table, {QStringLiteral("sProjID"), QStringLiteral("iYear"), QStringLiteral("iRowID")}, row.mid(0, 3),
                           cells, row.mid(3), true);
    }
    return bad.isEmpty() && !cells.empty() ? cells.front().field : bad;
}

// Stores one sheet into the tables bound on it, a table at a time.
class SheetStore {
public:
    SheetStore(TCommon& common, TCell& cell, const SheetCall& call, StoreState& state)
        : common_(common), cell_(cell), call_(call), state_(state), codes_(common, call.fileName)
    {}

    // The project's one record of the table, made when missing; the whole row in one statement.
    void fixedTable(const QString& table)
    {
        const DictionaryMemo::Cells kept =
            tableCells(common_, call_.dict,
                       QStringLiteral(" where sFileName=? and iFixedTable=1 and iSheetIndex=? and sTableName=? and iSave=1"),
                       {call_.fileName, call_.sheet, table});
        const std::vector<BoundCell>& cells = *kept;
        if (cells.empty())
            return;
        ensureFixedRecord(table);
        QVariantList params;
        const QString sets = fixedAssignments(cells, params);
        params << call_.projID << call_.year;
        try {
            common_.ExecSQLCommand(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets +
                                       QStringLiteral(" where sProjID=? and iYear=?"),
                                   params);
        } catch (const vantrel::db::DbError& e) {
            throw SaveFailure(e, [&] {
                return failingField(table, {QStringLiteral("sProjID"), QStringLiteral("iYear")}, {call_.projID, call_.year},
                                    cells, params, false);
            });
        }
    }

    // The project's records replaced by every row of the area, empty ones too, numbered 1 ..
    // rowCount.
    void floatingTable(const QString& table)
    {
        const DictionaryMemo::Cells kept =
            tableCells(common_, call_.dict, QStringLiteral(" where sFileName=? and iSheetIndex=? and sTableName=? and iSave=1"),
                       {call_.fileName, call_.sheet, table});
        const std::vector<BoundCell>& cells = *kept;
        common_.ExecSQLCommand(QStringLiteral("delete from ") + table + QStringLiteral(" where sProjID=? and iYear=?"),
                               {call_.projID, call_.year});
        const AreaInsert insert(table, cells, call_.rowCount);
        QVariantList params;
        for (int first = 1; first <= call_.rowCount; first += insert.rowsPerStatement()) {
            const int last = qMin(call_.rowCount, first + insert.rowsPerStatement() - 1);
            areaValues(cells, first, last, insert.perRow(), params);
            const int rows = last - first + 1;
            try {
                common_.ExecSQLCommand(insert.statement(rows), params);
            } catch (const vantrel::db::DbError& e) {
                throw SaveFailure(e, [&] { return failingAreaField(table, cells, params, rows, insert.perRow()); });
            }
        }
    }

private:
    // The project's record of the year, made with its key only when missing.
    void ensureFixedRecord(const QString& table)
    {
        common_.ExecSQLQuery(
            rsData_, QStringLiteral("select sProjID from ") + table + QStringLiteral(" where sProjID=? and iYear=? limit 1"),
            {call_.projID, call_.year});
        if (rsData_.eof())
            common_.ExecSQLCommand(QStringLiteral("insert into ") + table + QStringLiteral(" (sProjID, iYear) values (?, ?)"),
                                   {call_.projID, call_.year});
    }

    // "F1=?, F2=?, ..." of the bound cells, their values appended to `params`.
    QString fixedAssignments(const std::vector<BoundCell>& cells, QVariantList& params)
    {
        QString sets;
        sets.reserve(static_cast<qsizetype>(cells.size()) * 12);
        params.reserve(static_cast<qsizetype>(cells.size()) + 2);
        for (const BoundCell& c : cells) {
            state_.field = c.field;
            if (!sets.isEmpty())
                sets += QLatin1String(", ");
            sets += c.field;
            sets += QLatin1String("=?");
            params << value(c, c.fixedRow(call_.rowCount));
        }
        return sets;
    }

    // The keys and values of the area's rows first .. last, row after row.
    void areaValues(const std::vector<BoundCell>& cells, int first, int last, int perRow, QVariantList& params)
    {
        params.clear();
        params.reserve((last - first + 1) * perRow);
        for (int i = first; i <= last; ++i) {
            params << call_.projID << call_.year << i;
            for (const BoundCell& c : cells) {
                state_.field = c.field;
                params << value(c, c.row + i);
            }
        }
    }

    // The value of a bound cell as it is stored: coded cells as their code, text fields as text,
    // numbers rounded to two decimals.
    QVariant value(const BoundCell& c, int row)
    {
        if (c.coded())
            return codedValue(c, row);
        if (c.textField) {
            const QString text = cell_.GetCellString(c.col, row, call_.sheet);
            return c.changeStr == 1 ? TCommon::ChangeString(text) : text;
        }
        return roundAmount(cell_.GetCellDouble(c.col, row, call_.sheet));
    }

    // The code of a coded cell's text; a text that is not in its list fails the store.
    int codedValue(const BoundCell& c, int row)
    {
        const QString text = cell_.GetCellString(c.col, row, call_.sheet);
        const int code = codes_.code(state_.sheetName, c.field, text);
        if (code == -1 && !text.isEmpty())
            throw SaveFailure(QStringLiteral("“") + text + QStringLiteral("”不在可选列表中"), c.field,
                              QStringLiteral("（") + state_.sheetName + QStringLiteral("）保存失败，字段") + c.field +
                                  QStringLiteral("的内容“") + text + QStringLiteral("”不在可选列表中！"));
        return code;
    }

    TCommon& common_;
    TCell& cell_;
    const SheetCall& call_;
    StoreState& state_;
    CodeTables codes_;
    DataSet rsData_{&Datam->cn};
};

// The log line and the message of a failed store. The field-length message only for a value that
// was too long; any other failure says what it was.
std::pair<QString, QString> storeFailureTexts(const std::exception_ptr& error, const StoreState& state)
{
    const QString text = exceptionText(error);
    QString shown = writeFailureText(error);
    QString field = state.field;
    bool tooLong = false;
    try {
        std::rethrow_exception(error);
    } catch (const SaveFailure& f) {
        field = f.field;
        tooLong = f.tooLong;
        if (shown.isEmpty() && f.cause)
            shown = writeFailureText(f.cause);
        if (shown.isEmpty())
            shown = f.shown;
    } catch (...) {
    }
    if (shown.isEmpty() && tooLong)
        shown = QStringLiteral("（") + state.sheetName + QStringLiteral("）保存失败，请检查字段") + field +
                QStringLiteral("是否填写过长！");
    if (shown.isEmpty())
        shown = QStringLiteral("（") + state.sheetName + QStringLiteral("）保存失败：") + maskSecrets(text);
    return {text + (field.isEmpty() ? QString() : QStringLiteral(" (") + field + QLatin1Char(')')), shown};
}

} // namespace

bool TCommon::SaveTableValue(const QString& sProjID, int iYear, const QString& sFileName, const QString& sDictTableName,
                             int iRowCount, int iSheetIndex, TCell* Cell1)
{
    StoreState state;
    std::optional<ProgressRun> progress;
    try {
        if (!Cell1)
            throw std::invalid_argument("no sheet control");
        if (iRowCount < 0)
            throw std::invalid_argument("negative number of floating rows");
        const SheetCall call{sProjID, iYear, iSheetIndex, sFileName, identifier(sDictTableName), iRowCount};
        const DictionaryMemo::Tables tables = sheetTables(*this, call.dict, sFileName, iSheetIndex);
        state.sheetName = sheetNameOf(tables);
        progress.emplace(QStringLiteral("正在保存表数据..."), static_cast<int>(tables->size()));
        SheetStore store(*this, *Cell1, call, state);
        Cell1->SaveEdit();
        vantrel::db::WriteScope scope(Datam->cn, QStringLiteral("table_save"));
        passTables(store, tables, *progress);
        scope.commit();
        progress->finish();
        return true;
    } catch (...) {
        const auto [logText, shown] = storeFailureTexts(std::current_exception(), state);
        if (progress)
            progress->finish();
        RecordClientError(kCaller, QStringLiteral("TCommon.SaveTableValue"), logText);
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, shown);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Input modes

void TCommon::SetCellReadOnly(int ReadOnlySign, const QString& cUserType, TCell* Cell1)
{
    if (!Cell1)
        return;
    if (ReadOnlySign == 5) {
        try {
            for (int s = 0; s < Cell1->GetTotalSheets(); ++s)
                for (int r = 1; r < Cell1->GetRows(s); ++r)
                    for (int c = 1; c < Cell1->GetCols(s); ++c)
                        Cell1->SetCellInput(c, r, s, 5);
        } catch (...) {
            RecordClientError(kCaller, QStringLiteral("TCommon.SetCellReadOnly"), exceptionText(std::current_exception()));
        }
        Cell1->ReDraw();
        return;
    }

    DataSet rsDict(&Datam->cnLib);
    std::optional<ProgressRun> progress;
    try {
        const QString fileName = gsTaskCode + gsModuleCode + cUserType + QStringLiteral(".cll");
        const QList<SheetSetup> setups = readSheetSetups(fileName);
        progress.emplace(QStringLiteral("正在改变报表只读状态..."), static_cast<int>(setups.size()));
        CodeTables codes(*this, fileName);

        // A coded cell gets ReadOnlySign and offers only its list (whatever its field's name); number
        // cells become numeric entry, with or without decimals as the cell is formatted; every other
        // cell gets ReadOnlySign.
        auto unlock = [&](const BoundCell& b, int col, int row, int sheet) {
            if (b.coded()) {
                Cell1->SetCellInput(col, row, sheet, ReadOnlySign);
                Cell1->SetDroplistCell(col, row, sheet, codes.dropList(b.sheetName, b.field), 1);
            } else if (Cell1->GetCellNumType(col, row, sheet) == 2) {
                Cell1->SetCellInput(col, row, sheet, ReadOnlySign); // dates are typed as text and parsed
            } else if (b.field.startsWith(QLatin1Char('F'), Qt::CaseInsensitive) && b.control != QStringLiteral("3")) {
                Cell1->SetCellInput(col, row, sheet, Cell1->GetCellDigital(col, row, sheet) > 0 ? 2 : 3);
            } else {
                Cell1->SetCellInput(col, row, sheet, ReadOnlySign);
            }
        };

        for (const SheetSetup& setup : setups) {
            progress->step();
            const int s = setup.iSheetIndex;
            const int startRow = setup.iStartRow;
            const int endRow = setup.iEndRow;
            if (!setup.growing()) {
                ExecSQLQuery(rsDict, QStringLiteral("select * from tDescribeCell where (sFormat='' or sFormat='4' or sFormat is null) "
                                                    "and sFileName=? and iSheetIndex=? order by iRow"),
                             {fileName, s});
                for (const BoundCell& b : boundCells(rsDict))
                    unlock(b, b.col, b.row, s);
                continue;
            }
            const int shift = Cell1->GetRows(s) - 1 - setup.iRowCount;
            const int end = endRow + shift;
            ExecSQLQuery(rsDict, QStringLiteral("select * from tDescribeCell where (sFormat='' or sFormat is null) "
                                                "and sFileName=? and iSheetIndex=? and iFixedTable=0"),
                         {fileName, s});
            const std::vector<BoundCell> floating = boundCells(rsDict);
            for (int r = startRow; r < end; ++r)
                for (const BoundCell& b : floating)
                    unlock(b, b.col, r, s);
            ExecSQLQuery(rsDict, QStringLiteral("select * from tDescribeCell where (sFormat='' or sFormat is null) "
                                                "and sFileName=? and iSheetIndex=? and iFixedTable=1"),
                         {fileName, s});
            for (const BoundCell& b : boundCells(rsDict))
                unlock(b, b.col, b.fixedRow(shift), s);
        }
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.SetCellReadOnly"), exceptionText(std::current_exception()));
    }
    if (progress)
        progress->finish();
    Cell1->ReDraw();
}

// ---------------------------------------------------------------------------------------------
// Floating row areas

void TCommon::AppendRowEx(int iStartRow, int iRowCount, int iFormatRow, int iCurrentRecord, TCell* Cell1)
{
    if (!Cell1 || iRowCount <= 0)
        return;
    try {
        const int sheet = Cell1->GetCurSheet();
        const int lastCol = Cell1->GetCols(sheet) - 1;
        Cell1->CopyRange(1, iFormatRow, lastCol, iFormatRow, sheet);
        Cell1->InsertRow(iStartRow + 1, 1, sheet);
        for (int c = 1; c <= lastCol; ++c)
            Cell1->SetCellInput(c, iStartRow + 1, sheet, 0);
        if (iRowCount > 1)
            Cell1->InsertRow(iStartRow + 2, iRowCount - 1, sheet);
        Cell1->PasteDown(1, iStartRow + 1, iRowCount);
        for (int i = 1; i <= iRowCount; ++i)
            Cell1->SetRowHeight(1, 28, iStartRow + i, sheet);
        Cell1->SetRowUnhidden(iStartRow + 1, iStartRow + iRowCount);
        SortSeries(1, iFormatRow + 1, iFormatRow + iRowCount + iCurrentRecord, sheet, Cell1);
        Cell1->ReDraw();
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.AppendRowEx"), exceptionText(std::current_exception()));
    }
}

void TCommon::DeleteRows(int iBeginRow, int iCurrentRecords, TCell* Cell1)
{
    if (!Cell1)
        return;
    try {
        int c1 = 0, s = 0, c2 = 0, e = 0;
        Cell1->GetSelectRange(c1, s, c2, e);
        if (iBeginRow >= e || iBeginRow + iCurrentRecords < s)
            return;
        s = qMax(s, iBeginRow + 1);
        e = qMin(e, iBeginRow + iCurrentRecords);
        if (e < s)
            return;
        const int sheet = Cell1->GetCurSheet();
        Cell1->DeleteRow(s, e - s + 1, sheet);
        SortSeries(1, iBeginRow + 1, iBeginRow + iCurrentRecords - (e - s + 1), sheet, Cell1);
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.DeleteRows"), exceptionText(std::current_exception()));
    }
}

void TCommon::SortSeries(int iSeriesCol, int iSeriesStartRow, int iSeriesEndRow, int iSheetIndex, TCell* Cell1)
{
    if (!Cell1 || iSeriesEndRow < iSeriesStartRow)
        return;
    // One calculation at the end instead of one per number.
    const bool manual = Cell1->CalcManaually();
    Cell1->setCalcManaually(true);
    for (int r = iSeriesStartRow, n = 1; r <= iSeriesEndRow; ++r, ++n)
        Cell1->SetCellDouble(iSeriesCol, r, iSheetIndex, n);
    Cell1->setCalcManaually(manual);
    if (!manual)
        Cell1->CalculateSheet(iSheetIndex);
}

// Rounds an entered number; a computed cell (a total) keeps its formula and is never rounded.
void TCommon::SetCellDigitalControl(int iSelectCol, int iSelectRow, int iCurSheet, TCell* Cell1)
{
    if (!Cell1 || Cell1->GetCellNumType(iSelectCol, iSelectRow, iCurSheet) != 1 ||
        !Cell1->GetCellFormula(iSelectCol, iSelectRow, iCurSheet).isEmpty())
        return;
    const int decimals = Cell1->GetCellDigital(iSelectCol, iSelectRow, iCurSheet);
    if (decimals == 1 || decimals == 2) {
        const double value = Cell1->GetCellDouble(iSelectCol, iSelectRow, iCurSheet);
        Cell1->SetCellDouble(iSelectCol, iSelectRow, iCurSheet, roundHalfAwayFromZero(value, decimals));
    }
}

void TCommon::AutoSetRowHeight(int iBeginRow, int iRowCount, TCell* Cell1)
{
    if (!Cell1 || iRowCount == 0)
        return;
    try {
        const int sheet = Cell1->GetCurSheet();
        const int last = iBeginRow + Cell1->GetRows(sheet) - iRowCount - 1;
        for (int r = iBeginRow + 1; r <= last; ++r) {
            const int best = Cell1->GetRowBestHeight(r);
            Cell1->SetRowHeight(1, best < 28 ? 30 : best + 3, r, sheet);
        }
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.AutoSetRowHeight"), exceptionText(std::current_exception()));
    }
}
