/*
 * Generates a large synthetic workbook in SQLite for the scale benchmarks: programmes, projects
 * under each programme and topics under each project. Every statement table of module N is filled
 * with made-up amounts and texts, and module M can optionally get a copy of the same rows.
 * statementTables reads each table's columns and text-length checks from the schema, prepare
 * builds one insert per table, and writeTables and writeRow bind a record's values into those
 * inserts. fillScaleWorkbook drives the whole fill inside one transaction, keyed by the IDs that
 * scaleProgrammeID, scaleProjectID and scaleTopicID build, and the benchmarks later look up those
 * same IDs. ScaleWorkbook sets the program's global workbook state, points the shared connection
 * Datam->cn at its database and fills it.
 */
#include "ScaleWorkbook.h"

#include "Database.h"
#include "Datam.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "TestProgramFolder.h"
#include "WordHtml.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace {

// SQLITE_DONE and SQLITE_ROW count as success too, so the result of a step can pass through here;
// any other code becomes an exception carrying the connection's last error message.
void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string("scale workbook: ") + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const QString& sql)
{
    check(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr));
}

// A column of a statement table: its name, a text length limit (0 for a REAL column).
struct Column {
    QByteArray name;
    int textLength = 0;
    // Indexed by row number, so only entries 1 and 2 are filled. They are computed with an empty
    // ID, which is why writeRow recomputes C03 and C18, whose text depends on the ID.
    QByteArray rowText[3]; // the text of rows 1 and 2 where it does not depend on the record
};

// One statement table and its insert, prepared once.
struct Table {
    QString name;
    // Taken from the fifth character of the table name, the letter after tB<module>D; for example,
    // tBNDE10 gives E.
    QChar content; // D summary, E base whole period, F base per year
    // Set when the table has an iRowID column; such tables get two rows per record and bind the
    // row number.
    bool floating = false;
    std::vector<Column> columns;
    // Prepared by prepare and finalized at the end of fillScaleWorkbook.
    sqlite3_stmt* insert = nullptr;
};

// A text that fits `length` characters: the unit or manager for the columns that name them.
QByteArray textValue(const Column& c, const QString& id, int row)
{
    QString text;
    // C08 gets 1234567 followed by the last digit of the row number; other columns get 内容 and the
    // row number.
    if (c.name == "C03")
        text = QStringLiteral("承担单位") + id.right(6);
    else if (c.name == "C18")
        text = QStringLiteral("负责人") + id.right(3);
    else if (c.name == "C08")
        text = QStringLiteral("1234567%1").arg(row % 10);
    else
        text = QStringLiteral("内容%1").arg(row);
    // The cut counts characters, not UTF-8 bytes, matching the length() limit the schema checks.
    // For example, a C18 limit of 4 turns 负责人001 into 负责人0.
    return text.left(c.textLength).toUtf8();
}

std::vector<Table> statementTables(sqlite3* db, const QString& module)
{
    std::vector<Table> out;
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "select name, sql from sqlite_master where type = 'table' and name like ? "
                                 "order by name",
                                 -1, &st, nullptr));
    // The LIKE pattern tB<module>D% picks the module's statement tables, for example tBNDE10 for
    // N.
    const QByteArray pattern = QStringLiteral("tB%1D%").arg(module).toUtf8();
    sqlite3_bind_text(st, 1, pattern.constData(), -1, SQLITE_TRANSIENT);
    // Text limits come from clauses of the form length(X) <= n in the table's CREATE statement; a
    // text column without such a clause defaults to 20 characters below.
    static const QRegularExpression limit(QStringLiteral("length\\((\\w+)\\) <= (\\d+)"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        Table t;
        t.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        t.content = t.name.at(4).toUpper();
        const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        QHash<QString, int> lengths;
        for (auto it = limit.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            lengths.insert(m.captured(1), m.captured(2).toInt());
        }
        sqlite3_stmt* info = nullptr;
        check(db, sqlite3_prepare_v2(db, QStringLiteral("pragma table_info(\"%1\")").arg(t.name).toUtf8().constData(), -1, &info,
                                     nullptr));
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            if (name == QStringLiteral("iRowID"))
                t.floating = true;
            // The key columns are bound separately by writeRow, so they are kept out of columns.
            if (name == QStringLiteral("sProjID") || name == QStringLiteral("iYear") || name == QStringLiteral("iRowID"))
                continue;
            // Columns whose names begin with C are treated as text; every other column gets an
            // amount.
            Column c{name.toUtf8(), name.startsWith(QLatin1Char('C')) ? lengths.value(name, 20) : 0, {}};
            // Computed once per column, because every record writes the same text for these rows.
            for (int row = 1; row <= 2; ++row)
                c.rowText[row] = textValue(c, QString(), row);
            t.columns.push_back(std::move(c));
        }
        sqlite3_finalize(info);
        out.push_back(std::move(t));
    }
    sqlite3_finalize(st);
    return out;
}

void prepare(sqlite3* db, Table& t)
{
    // The placeholder order must match writeRow's bind order: sProjID, iYear, iRowID for floating
    // tables, then the columns in table_info order.
    QString sql = QStringLiteral("insert into \"%1\" (sProjID, iYear, iRowID").arg(t.name);
    QString values = QStringLiteral("?, ?, ?");
    if (!t.floating) {
        sql = QStringLiteral("insert into \"%1\" (sProjID, iYear").arg(t.name);
        values = QStringLiteral("?, ?");
    }
    for (const Column& c : t.columns) {
        sql += QStringLiteral(", ") + QString::fromUtf8(c.name);
        values += QStringLiteral(", ?");
    }
    sql += QStringLiteral(") values (") + values + QLatin1Char(')');
    check(db, sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &t.insert, nullptr));
}

// Amounts in yuan with two decimals, different for each record, year, row and column; dates
// (the start and end of the cover tables) as day numbers.
double amountValue(const Column& c, int seed, int column)
{
    if (c.name == "F05")
        return 41275.0; // 2013-01-01
    if (c.name == "F06")
        return 42004.0; // 2014-12-31
    // Worked example: seed 5 and column 2 give (185 + 22) % 997 = 207, plus 0.25 × 2, which makes
    // 207.5. The remainder keeps amounts below 997, and the column term spreads the fractions over
    // 0, .25, .5 and .75.
    return static_cast<double>((seed * 37 + column * 11) % 997) + 0.25 * static_cast<double>(column % 4);
}

void writeRow(sqlite3* db, Table& t, const QString& id, int year, int row, int seed)
{
    sqlite3_stmt* st = t.insert;
    const QByteArray key = id.toUtf8();
    sqlite3_bind_text(st, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, year);
    int n = 3;
    // The bind index n moves past the row number only for floating tables.
    if (t.floating)
        sqlite3_bind_int(st, n++, row);
    for (std::size_t i = 0; i < t.columns.size(); ++i, ++n) {
        const Column& c = t.columns[i];
        if (c.textLength > 0) {
            if (c.name == "C03" || c.name == "C18") {
                const QByteArray text = textValue(c, id, row);
                sqlite3_bind_text(st, n, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                // SQLITE_STATIC works here because rowText lives in the tables vector, which
                // fillScaleWorkbook keeps until it has finalized every insert.
                sqlite3_bind_text(st, n, c.rowText[row].constData(), static_cast<int>(c.rowText[row].size()), SQLITE_STATIC);
            }
        } else {
            // seed + row makes the two rows of a floating table differ; i is the position among
            // the non-key columns, not the bind index.
            sqlite3_bind_double(st, n, amountValue(c, seed + row, static_cast<int>(i)));
        }
    }
    check(db, sqlite3_step(st));
    // The reset lets the same prepared insert run again for the next row; the next row's binds
    // overwrite the old values.
    sqlite3_reset(st);
}

void writeTables(sqlite3* db, std::vector<Table>& tables, QChar content, const QString& id, int year, int seed)
{
    for (Table& t : tables) {
        if (t.content != content)
            continue;
        const int rows = t.floating ? 2 : 1;
        for (int r = 1; r <= rows; ++r)
            writeRow(db, t, id, year, r, seed);
    }
}

// A short report text in the frame of the program's report documents.
void writeReportText(const QString& folder, const QString& id)
{
    // Written under the N subfolder, which the ScaleWorkbook constructor creates; if the file
    // cannot be opened, the fill throws.
    QFile f(folder + QStringLiteral("/N/N_") + id + QStringLiteral(".DOC"));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("scale workbook: cannot write a report text");
    std::string html = vantrel::document::wordHtmlHead();
    html += "<h1>项目财务收支执行情况报告</h1>\n<p>课题" + id.toStdString() + "的经费收入、支出和结余情况。</p>\n";
    html += "<p>本课题经费按预算执行，支出符合有关规定。</p>\n";
    html += vantrel::document::kWordHtmlTail;
    f.write(html.data(), static_cast<qint64>(html.size()));
}

} // namespace

QString scaleProgrammeID(int programme)
{
    // Programme g gets 2013ZX followed by g + 1 in two digits; g = 0 gives 2013ZX01, which is
    // eight characters long.
    return QStringLiteral("2013ZX%1").arg(programme + 1, 2, 10, QLatin1Char('0'));
}

QString scaleProjectID(int project, int programme)
{
    // Appends the project number plus one in three digits, for example 2013ZX01001 (eleven
    // characters). Topic IDs add three more digits, reaching fourteen characters, the prefix
    // lengths the grouped 表4 query cuts by.
    return scaleProgrammeID(programme) + QStringLiteral("%1").arg(project + 1, 3, 10, QLatin1Char('0'));
}

QString scaleProjectOfTopic(int topic, int programme)
{
    return scaleProjectID(topic / kScaleTopicsPerProject, programme);
}

QString scaleTopicID(int topic, int programme)
{
    // Topics are numbered across the programme: topic t belongs to project t /
    // kScaleTopicsPerProject and is number t % kScaleTopicsPerProject + 1 inside it. With 100
    // topics to a project, topic 250 is 2013ZX01003051.
    return scaleProjectOfTopic(topic, programme) +
           QStringLiteral("%1").arg(topic % kScaleTopicsPerProject + 1, 3, 10, QLatin1Char('0'));
}

QList<int> scaleYears(const ScaleShape& shape)
{
    // The two years before yearLX and yearLX itself, in ascending order; the per-year F tables and
    // the tProjYear rows follow this list.
    return {shape.yearLX - 2, shape.yearLX - 1, shape.yearLX};
}

void fillScaleWorkbook(sqlite3* db, const ScaleShape& shape)
{
    // Every insert runs in this one transaction, which the commit at the end closes.
    exec(db, QStringLiteral("begin"));
    // Only module N's tables are read and filled here; module M gets copies of them at the end.
    std::vector<Table> tables = statementTables(db, QStringLiteral("N"));
    for (Table& t : tables)
        prepare(db, t);
    sqlite3_stmt *info = nullptr, *year = nullptr, *status = nullptr, *zx = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "insert into tProjInfo (sProjID, sProjName, iYearLX, sProjIDZX, iBaseFlag) "
                                 "values (?, ?, ?, ?, ?)",
                                 -1, &info, nullptr));
    check(db, sqlite3_prepare_v2(db, "insert into tProjYear (sProjID, iYear, iYearLX) values (?, ?, ?)", -1, &year, nullptr));
    check(db, sqlite3_prepare_v2(db,
                                 "insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                 "values (?, ?, 'B', ?, '0000000000')",
                                 -1, &status, nullptr));
    // Insert or replace lets the programme's tZXInfo row be written even if a row with the same
    // key already exists.
    check(db, sqlite3_prepare_v2(db, "insert or replace into tZXInfo (sProjID, sProjName) values (?, ?)", -1, &zx, nullptr));
    const QStringList modules =
        shape.moduleM ? QStringList{QStringLiteral("N"), QStringLiteral("M")} : QStringList{QStringLiteral("N")};
    const auto record = [&](const QString& id, const QString& name, const QString& programme, int base) {
        // The programme key stored in sProjIDZX and in tZXInfo is the last two characters of its
        // ID, for example 01 for 2013ZX01.
        const QByteArray key = id.toUtf8(), text = name.toUtf8(), zxKey = programme.right(2).toUtf8();
        sqlite3_bind_text(info, 1, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(info, 2, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(info, 3, shape.yearLX);
        sqlite3_bind_text(info, 4, zxKey.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(info, 5, base);
        check(db, sqlite3_step(info));
        sqlite3_reset(info);
        // One tDataStatus row per module, with task B, for each record.
        for (const QString& m : modules) {
            const QByteArray module = m.toUtf8();
            sqlite3_bind_text(status, 1, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(status, 2, shape.yearLX);
            sqlite3_bind_text(status, 3, module.constData(), -1, SQLITE_TRANSIENT);
            check(db, sqlite3_step(status));
            sqlite3_reset(status);
        }
    };
    // seed rises by one for each programme, project and topic, so every record gets different
    // amounts. For example, the first programme is seeded 1, its first project 2 and its first
    // topic 3.
    int seed = 0;
    for (int g = 0; g < shape.programmes; ++g) {
        const QString programme = scaleProgrammeID(g);
        const QByteArray zxKey = programme.right(2).toUtf8(), zxName = (QStringLiteral("重大专项") + programme.right(2)).toUtf8();
        sqlite3_bind_text(zx, 1, zxKey.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(zx, 2, zxName.constData(), -1, SQLITE_TRANSIENT);
        check(db, sqlite3_step(zx));
        sqlite3_reset(zx);
        // The base flag is 0 for programmes and projects and 1 for topics.
        record(programme, QStringLiteral("专项") + programme, programme, 0);
        writeTables(db, tables, QLatin1Char('D'), programme, 0, ++seed);
        for (int t = 0; t < shape.topics; ++t) {
            // A project's record and its summary tables are written just before its first topic.
            if (t % kScaleTopicsPerProject == 0) {
                const QString project = scaleProjectOfTopic(t, g);
                record(project, QStringLiteral("项目") + project, programme, 0);
                writeTables(db, tables, QLatin1Char('D'), project, 0, ++seed);
            }
            const QString topic = scaleTopicID(t, g);
            record(topic, QStringLiteral("课题") + topic, programme, 1);
            ++seed;
            writeTables(db, tables, QLatin1Char('E'), topic, 0, seed);
            for (int y : scaleYears(shape)) {
                const QByteArray key = topic.toUtf8();
                sqlite3_bind_text(year, 1, key.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(year, 2, y);
                sqlite3_bind_int(year, 3, shape.yearLX);
                check(db, sqlite3_step(year));
                sqlite3_reset(year);
                // seed + y keeps each year's amounts apart from the topic's whole-period amounts
                // and from the other years.
                writeTables(db, tables, QLatin1Char('F'), topic, y, seed + y);
            }
            // An empty docFolder skips the report texts, as for the reference database that the
            // benchmark builds.
            if (!shape.docFolder.isEmpty())
                writeReportText(shape.docFolder, topic);
        }
    }
    for (sqlite3_stmt* st : {info, year, status, zx})
        sqlite3_finalize(st);
    for (Table& t : tables)
        sqlite3_finalize(t.insert);
    if (shape.moduleM)
        for (const Table& t : tables) {
            QString m = t.name;
            // Module M's tables are named like N's with the third character changed; for example,
            // tBNDE10 becomes tBMDE10.
            m[2] = QLatin1Char('M');
            // The call returns SQLITE_OK only when both the table and its sProjID column exist, so
            // N tables with no M counterpart are skipped.
            const int exists = sqlite3_table_column_metadata(db, nullptr, m.toUtf8().constData(), "sProjID", nullptr, nullptr,
                                                             nullptr, nullptr, nullptr);
            if (exists == SQLITE_OK)
                exec(db, QStringLiteral("insert into \"%1\" select * from \"%2\"").arg(m, t.name));
        }
    exec(db, QStringLiteral("commit"));
}

ScaleWorkbook::ScaleWorkbook(ScaleShape shape)
    : shape_(std::move(shape)), prompts_(std::make_unique<vantrel::ScriptedPrompts>()),
      folder_(std::make_unique<TestProgramFolder>())
{
    // The program folder copy is started first, since both the database path and the doc folder
    // lie inside it.
    folder_->start();
    const QString name = QStringLiteral("%1验收").arg(shape_.yearLX);
    const QString folder = folder_->file(QStringLiteral("UserData/") + name);
    dbPath_ = folder + QLatin1Char('/') + gsDBFileName;
    if (shape_.docFolder.isEmpty())
        shape_.docFolder = folder + QStringLiteral("/DOC");
    // Subfolders for N, M and P are made under the doc folder; writeReportText writes into the N
    // one.
    for (const char* module : {"N", "M", "P"})
        QDir().mkpath(shape_.docFolder + QLatin1Char('/') + QLatin1String(module));
    // These globals make the rest of the program work on this workbook, with module N and task B.
    gsWorkBook = name;
    giYearLX = shape_.yearLX;
    gsModuleCode = QStringLiteral("N");
    gsTaskCode = QStringLiteral("B");
    auto& cn = Datam->cn;
    // The shared connection is reopened on this database before the fill, so the fill goes through
    // Datam->cn's own handle.
    cn.close();
    cn.open(dbPath_);
    cn.setDatabaseFile(dbPath_);
    fillScaleWorkbook(cn.handle(), shape_);
}

ScaleWorkbook::~ScaleWorkbook()
{
    folder_->stop();
}

QString ScaleWorkbook::folderPath() const
{
    // The root of the program folder copy; the benchmark puts its reference database in a folder
    // beneath it.
    return folder_->path();
}
