// Check codes and bar codes of reported projects, and file checksums: CRC-32 (reflected,
// polynomial 0xEDB88320, as zip uses it) over a short text or a file.

#include "Common.h"

#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"
#include "PublicVar.h"

#include <QFile>

namespace {
const QString kCaller = QStringLiteral("COMMON");
constexpr quint32 kPolynomial = 0xEDB88320u;

// Formats the value as exactly eight uppercase hex digits with leading zeros, e.g. 0x1A2B gives
// "00001A2B", so every check code has a fixed width.
QString hex8(quint32 value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }
} // namespace

// Each entry is byte i run through eight right shifts, with the polynomial XORed in whenever the
// bit shifted out is 1. For example, i=128 shifts seven times down to 1, and the eighth step gives
// 0xEDB88320; entry 0 stays 0. Both CRC methods rebuild the table on every call.
void TCommon::MakeTable(std::array<quint32, 256>& table)
{
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[i] = c;
    }
}

// The register starts at the caller's Seed rather than a fixed value, so the same text hashed with
// different seeds gives different codes.
QString TCommon::GetCRC32Str(const QString& s, quint32 Seed)
{
    std::array<quint32, 256> table;
    MakeTable(table);
    quint32 reg = Seed;
    // Only the low byte of each UTF-16 code unit counts.
    for (const QChar u : s)
        reg = table[(reg ^ u.unicode()) & 0xFFu] ^ (reg >> 8);
    return hex8(~reg);
}

// Both the printed check code and the bar code hash this text, so for the same project and report
// time the two agree.
QString TCommon::ReportTimeText(const QString& sProjID, double fDateTime)
{
    return sProjID + QLatin1Char('_') + vantrel::db::dayNumberText(fDateTime, QStringLiteral("yyyy-MM-dd*HH:mm:ss"));
}

QString TCommon::GetReportPrintCheckCode(const QString& sProjID, double fDateTime)
{
    try {
        // A zero report time counts as not reported, so nothing is printed.
        if (fDateTime == 0)
            return {};
        // The result is " *", the eight hex digits, then four spaces; any exception is logged and
        // gives an empty string.
        return QStringLiteral(" *") + GetCRC32Str(ReportTimeText(sProjID, fDateTime), CheckCodeSeed) + QStringLiteral("    ");
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.GetReportPrintCheckCode"), exceptionText(std::current_exception()));
        return {};
    }
}

QString TCommon::GetBarCode(const QString& sProjID, const QString& sModuleCode)
{
    vantrel::db::DataSet ds(&Datam->cn);
    // Only the first matching row of the acceptance year giYearLX is read, and the task code is
    // not part of the filter. A null fReportDate is read as 0.
    ExecSQLQuery(ds, QStringLiteral("select ifnull(fReportDate, 0) as fReportDate, sDataStatus from tDataStatus "
                                    "where sProjID=? and iYearLX=? and sModuleCode=? limit 1"),
                 {sProjID, giYearLX, sModuleCode});
    // Padding keeps at() within the string when the stored status is shorter than ten characters.
    if (!ds.eof() && PaddedDataStatus(ds.asString(QStringLiteral("sDataStatus"))).at(StatusReported - 1) == QLatin1Char('1'))
        return gsTaskCode + sModuleCode +
               GetCRC32Str(ReportTimeText(sProjID, ds.asFloat(QStringLiteral("fReportDate"))), CheckCodeSeed);
    return gsBarCodeDefault + QStringLiteral("00000000");
}

// The register starts at all ones. A file that cannot be opened leaves it unchanged, so the result
// is then the same as for an empty file. CheckLocalZipCode compares this text with the server's
// code.
QString TCommon::GetCRC32File(const QString& sFileName)
{
    std::array<quint32, 256> table;
    MakeTable(table);
    quint32 reg = 0xFFFFFFFFu;
    QFile file(sFileName);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray block;
        // The file is read in blocks of 65521 bytes until read returns an empty block.
        while (!(block = file.read(65521)).isEmpty())
            for (const char b : block)
                reg = table[(reg ^ static_cast<quint8>(b)) & 0xFFu] ^ (reg >> 8);
    }
    // QString::number adds no leading zeros; rightJustified only pads up to six characters and
    // never truncates.
    return QString::number(~reg, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}
