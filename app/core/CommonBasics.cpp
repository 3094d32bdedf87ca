/*
 * Gathers shared helpers on a hidden widget: SQL execution on the Datam connections,
 * temporary-file naming and cleanup, string cleanup for names and SQL literals, bracket parsing,
 * binary-to-decimal conversion and loading help text into a text box. Every statement runs through
 * runLogged, which logs a failure together with its SQL text and then rethrows it. When giSqlTrace
 * is 1, runLogged also logs each statement that succeeds. Errors are recorded under the caller
 * name "COMMON".
 */
#include "Common.h"

#include "Datam.h"
#include "ErrorLog.h"
#include "Progress.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTextEdit>

// Starts null, so it must be assigned before any code uses it.
TCommon* Common = nullptr;

namespace {
const QString kCaller = QStringLiteral("COMMON");
}

TCommon::TCommon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Common"));
    auto* label = new QLabel(QStringLiteral("Common functions is placed here."), this);
    label->move(8, 8);
    // The widget only carries the helpers, so it is never shown.
    hide();
}

TCommon::~TCommon() = default;

void TCommon::runLogged(const QString& operation, const QString& sql, const std::function<void()>& body)
{
    // A failure is logged with its SQL in parentheses and then rethrown, so the caller still sees
    // it. The trace line is written only after the body succeeds.
    try {
        body();
    } catch (...) {
        RecordClientError(kCaller, operation, exceptionText(std::current_exception()) + QStringLiteral(" (") + sql + QLatin1Char(')'));
        throw;
    }
    if (giSqlTrace == 1)
        RecordClientError(kCaller, operation, QStringLiteral("Recording: ") + sql);
}

void TCommon::ExecSQLCommand(const QString& sSQL)
{
    // Uses the shared command object cm, whose command text stays set after the call.
    runLogged(QStringLiteral("TCommon.ExecSQLCommand"), sSQL, [&] {
        Datam->cm.setCommandText(sSQL);
        Datam->cm.execute();
    });
}

void TCommon::ExecSQLCommand(const QString& sSQL, const QVariantList& params)
{
    // Runs on cn with bound parameters instead of through the cm command object.
    runLogged(QStringLiteral("TCommon.ExecSQLCommand"), sSQL, [&] { Datam->cn.execute(sSQL, params); });
}

void TCommon::ExecSQLCommandLib(const QString& sSQL)
{
    // Goes through the library connection's command object cmLib.
    runLogged(QStringLiteral("TCommon.ExecSQLCommandLib"), sSQL, [&] {
        Datam->cmLib.setCommandText(sSQL);
        Datam->cmLib.execute();
    });
}

void TCommon::ExecSQLQuery(vantrel::db::DataSet& DataSet, const QString& sSQL)
{
    ExecSQLQuery(DataSet, sSQL, {});
}

void TCommon::ExecSQLQuery(vantrel::db::DataSet& DataSet, const QString& sSQL, const QVariantList& params)
{
    // Closing first means that a failed open leaves the dataset closed rather than still holding
    // its previous result.
    DataSet.close();
    runLogged(QStringLiteral("TCommon.ExecSQLQuery"), sSQL, [&] { DataSet.open(sSQL, params); });
}

void TCommon::ExecSQLQuery(vantrel::db::Connection& connection, std::optional<vantrel::db::RowReader>& rows,
                           const QString& sSQL, const QVariantList& params)
{
    // Resetting first means that a failed query leaves rows empty rather than holding the previous
    // reader.
    rows.reset();
    runLogged(QStringLiteral("TCommon.ExecSQLQuery"), sSQL, [&] { rows.emplace(connection, sSQL, params); });
}

void TCommon::RecordClientError(const QString& sUserID, const QString& sFuncName, const QString& sErrMsg)
{
    recordClientError(sUserID, sFuncName, sErrMsg);
}

QString TCommon::GetRandomFileName()
{
    // Names are drawn from the process-wide generator, never re-seeded, and never the same twice in a row.
    QString name;
    // bounded(999999) gives 0 to 999998 with no zero padding, so a name can be, for example,
    // Temp/temp42.zov.
    do {
        name = programPath(QStringLiteral("Temp/temp")) +
               QString::number(QRandomGenerator::global()->bounded(999999)) + QStringLiteral(".zov");
    } while (QFileInfo::exists(name) || name == lastRandomFileName_);
    lastRandomFileName_ = name;
    return name;
}

QString TCommon::GetTempFileName(const QString& sFileName)
{
    // The file part acts as a wildcard filter. The entries are sorted by name, so the last
    // visible, writable match wins: with a.tmp and b.tmp this returns "b.tmp". The result is the
    // bare file name, or empty when nothing matches.
    const QString pattern = programPath(sFileName);
    const QFileInfo info(pattern);
    QDir dir(info.absolutePath());
    const auto files = dir.entryInfoList({info.fileName()}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    QString found;
    for (const QFileInfo& f : files)
        if (!f.isHidden() && f.isWritable())
            found = f.fileName();
    return found;
}

void TCommon::DeleteTempFile(const QString& sPath, const QString& sUserName)
{
    // Adds the slash only when it is missing, so "x" and "x/" lead to the same UserData folder.
    QString base = sPath;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QDir dir(base + QStringLiteral("UserData/") + sUserName);
    const auto files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    ProgressRun progress(QStringLiteral("正在删除临时文件，请稍后..."), static_cast<int>(files.size()));
    try {
        for (const QFileInfo& f : files) {
            // .mdb files are kept. A file that cannot be removed is left in place without a
            // report. The progress bar steps for every file, skipped ones too, so it reaches its
            // count.
            if (!f.fileName().endsWith(QStringLiteral(".mdb")))
                QFile::remove(f.absoluteFilePath());
            progress.step();
        }
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.DeleteTempFile"), exceptionText(std::current_exception()));
    }
}

QString TCommon::ChangeString(const QString& sString)
{
    // Characters that are not allowed in file names become full-width lookalikes, and CR and LF
    // are dropped. For example, "a/b:c" becomes "a／b：c". No replacement produces another match, so
    // the order does not matter.
    static const std::pair<QString, QString> kReplacements[] = {
        {QStringLiteral("\\"), QStringLiteral("＼")}, {QStringLiteral("/"), QStringLiteral("／")},
        {QStringLiteral(":"), QStringLiteral("：")},  {QStringLiteral("*"), QStringLiteral("＊")},
        {QStringLiteral("?"), QStringLiteral("？")},  {QStringLiteral("\""), QStringLiteral("“")},
        {QStringLiteral("<"), QStringLiteral("〈")},  {QStringLiteral(">"), QStringLiteral("〉")},
        {QStringLiteral("|"), QStringLiteral("｜")},  {QStringLiteral("\n"), QString()},
        {QStringLiteral("\r"), QString()},
    };
    QString out = sString;
    for (const auto& [from, to] : kReplacements)
        out.replace(from, to);
    return out;
}

bool TCommon::CheckString(const QString& sString)
{
    // The check is stricter than ChangeString: the apostrophe and square brackets are also
    // refused. An empty string passes.
    static const QString kForbidden = QStringLiteral("\\:*?\"<>|'[]/");
    for (const QChar c : sString)
        if (kForbidden.contains(c))
            return false;
    return true;
}

QString TCommon::TakeInvertedComma(const QString& sString)
{
    QString out;
    out.reserve(sString.size() + 8);
    for (const QChar c : sString) {
        out += c;
        // Doubles each quote so the text can sit inside a quoted SQL literal. For example, O'Neil
        // becomes O''Neil.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            out += c;
    }
    return out;
}

QString TCommon::GetStrInBrackets(const QString& s)
{
    const int p = s.indexOf(QLatin1Char(']'));
    if (p < 0)
        return {};
    // Expects the text to start with '['. For example, "[A1] total" gives "A1", and text without
    // ']' gives an empty string.
    return s.mid(1, p - 1).trimmed();
}

QString TCommon::GetStrOutBrackets(const QString& s)
{
    const int p = s.indexOf(QLatin1Char(']'));
    if (p < 0)
        return {};
    // For example, "[A1] total" gives "total".
    return s.mid(p + 1).trimmed();
}

QString TCommon::ModifyString(const QString& sString, int iPos, const QString& sModifyValue)
{
    QString out;
    // iPos counts from 1, and NUL characters are dropped, even one at iPos. For example, ("abc",
    // 2, "XY") gives "aXYc"; an iPos out of range copies the text unchanged.
    for (int i = 0; i < sString.size(); ++i) {
        if (sString[i] == QChar(0))
            continue;
        out += (i + 1 == iPos) ? sModifyValue : QString(sString[i]);
    }
    return out;
}

int TCommon::BinToDec(const QString& sBinary)
{
    const int n = static_cast<int>(sBinary.trimmed().size());
    long long value = 0;
    // Reads from the right, and the i-th digit is weighted by 2^i. For example, "101" gives 1 + 0
    // + 4 = 5. Any decimal digit is accepted, so "2" gives 2. Empty text gives 0.
    for (int i = 0; i < n; ++i) {
        const int pos = n - i - 1; // character n - i, counted from 1
        const QChar c = pos < sBinary.size() ? sBinary[pos] : QChar();
        // The first non-digit is logged, and the whole result becomes 0.
        if (!c.isDigit()) {
            RecordClientError(kCaller, QStringLiteral("TCommon.BinToDec"),
                              QStringLiteral("'%1' is not a valid integer value").arg(c));
            return 0;
        }
        value += static_cast<long long>(c.digitValue()) << i;
    }
    return static_cast<int>(value);
}

void TCommon::CreateHelp(const QString& sFileName, int iTextFlag, int iSheetIndex, QTextEdit* lsbHelp,
                         const QString& sDataTypeCode, const QString& sModuleCode, const QString& sTaskCode)
{
    using vantrel::db::quoted;
    if (lsbHelp)
        lsbHelp->clear();
    // Help text is read from the library connection cnLib.
    vantrel::db::DataSet ds(&Datam->cnLib);
    try {
        QString sql;
        // Any flag other than 0 or 1 leaves the SQL empty, so the query fails and the failure is
        // logged by the catch below.
        if (iTextFlag == 0)
            sql = QStringLiteral("Select * from tHelp Where sFileName=") + quoted(sFileName.trimmed()) +
                  QStringLiteral(" and iTextFlag=0 and iSheetIndex=") + QString::number(iSheetIndex) +
                  QStringLiteral(" Order by sContentID");
        else if (iTextFlag == 1)
            sql = QStringLiteral("Select * from tHelp Where iTextFlag=1 and iSheetIndex=") + QString::number(iSheetIndex) +
                  QStringLiteral(" and sDataTypeCode=") + quoted(sDataTypeCode) + QStringLiteral(" and sModuleCode=") +
                  quoted(sModuleCode) + QStringLiteral(" and sTaskCode=") + quoted(sTaskCode) +
                  QStringLiteral(" Order by sContentID");
        ExecSQLQuery(ds, sql);
        int k = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            ++k;
            const QString color = ds.asString(QStringLiteral("sColor")).trimmed();
            // Only clRed and clBlue are recognised; any other sColor is shown in black. Lines are
            // numbered from 1 in sContentID order.
            QColor c = Qt::black;
            if (color == QStringLiteral("clRed"))
                c = Qt::red;
            else if (color == QStringLiteral("clBlue"))
                c = Qt::blue;
            // Without a text box the query still runs, but nothing is shown.
            if (lsbHelp) {
                lsbHelp->setTextColor(c);
                lsbHelp->append(QString::number(k) + QLatin1Char('.') + ds.asString(QStringLiteral("sContent")).trimmed());
            }
        }
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.CreateHelp"), exceptionText(std::current_exception()));
    }
    // Reached after both success and a caught failure.
    ds.close();
}

// Always answers yes to overwriting; the count and the file name are ignored.
void TCommon::UnZipPromptForOverwrite(bool& OverWriteIt, int, const QString&) { OverWriteIt = true; }
