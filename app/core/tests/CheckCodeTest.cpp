/*
 * Tests the CRC-32 check codes the program prints and encodes, and the rounding of amounts. A text
 * is hashed with a seed. A project ID and a day-number time become a report time text, and both
 * the printed check code and the bar code are hashes of that text, so the expected values chain
 * together: the bar code for module N carries the same eight digits as the printed code for the
 * same time. File hashes are compared with text hashes over the same bytes. The rounding cases pin
 * half-away-from-zero results for amounts whose binary doubles sit just off their decimal halves.
 */
#include "Amounts.h"
#include "Common.h"
#include "DataFixture.h"
#include "DayNumber.h"
#include "PublicVar.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Expected values computed independently (zlib's crc32 over the same bytes).
const QString kID = QStringLiteral("2013ZX01001");
// 2016-12-26 09:30:00 as a day number.
constexpr double kReported = 42730.395833333336;

// The fixture adds only the database set-up, from which the bar code test reads its tDataStatus
// rows.
struct CheckCodeTest : DataFixture {};

} // namespace

TEST(CheckCodes, Crc32OfTextsIsPlainCrc32)
{
    // With the check-code seed, "123456789" gives CBF43926, the standard CRC-32 check value, so
    // the routine behaves as plain CRC-32.
    EXPECT_EQ(TCommon::GetCRC32Str(QStringLiteral("123456789"), TCommon::CheckCodeSeed), QStringLiteral("CBF43926"));
    EXPECT_EQ(TCommon::GetCRC32Str(QString(), TCommon::CheckCodeSeed), QStringLiteral("00000000"));
    // An empty text returns the seed with every bit inverted: 0x12345678 gives EDCBA987, and the
    // check-code seed gives 00000000.
    EXPECT_EQ(TCommon::GetCRC32Str(QString(), 0x12345678u), QStringLiteral("EDCBA987"));
    // Only the low byte of each code unit counts: U+4E01 and U+0001 hash alike.
    EXPECT_EQ(TCommon::GetCRC32Str(QStringLiteral("A\u4E01"), TCommon::CheckCodeSeed),
              TCommon::GetCRC32Str(QStringLiteral("A\u0001"), TCommon::CheckCodeSeed));

    EXPECT_DOUBLE_EQ(vantrel::db::toDayNumber(QDateTime(QDate(2016, 12, 26), QTime(9, 30, 0))), kReported);
    // The report time text is the ID, an underscore and the time as yyyy-MM-dd*HH:mm:ss; the
    // printed codes below are hashes of it.
    EXPECT_EQ(TCommon::ReportTimeText(kID, kReported), QStringLiteral("2013ZX01001_2016-12-26*09:30:00"));
    struct Case { double when; const char* code; };
    // A time one second later gives a different code. A time of 0 gives an empty code rather than
    // a hash. A hashed code is laid out as a space, an asterisk, eight hex digits and four spaces.
    const Case cases[] = {
        {kReported, " *BC3D3FAB    "},
        {kReported + 1.0 / 86400, " *CB3A0F3D    "},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Common->GetReportPrintCheckCode(kID, c.when), QString::fromLatin1(c.code));
    EXPECT_EQ(Common->GetReportPrintCheckCode(QStringLiteral("2013ZX01001001"), 40968.99998842592),
              QStringLiteral(" *D562E052    "));
}

TEST(CheckCodes, Crc32OfFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f.bin"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123456789");
    f.close();
    EXPECT_EQ(TCommon::GetCRC32File(name), QStringLiteral("CBF43926"));
    // A missing file gives six zeros rather than eight, so a file result can be shorter than eight
    // digits; the comparison below pads it before matching.
    EXPECT_EQ(TCommon::GetCRC32File(dir.filePath(QStringLiteral("missing"))), QStringLiteral("000000"));

    // Larger than one read block; compared with the text routine over the same bytes.
    QByteArray big;
    for (int i = 0; i < 200000; ++i)
        big.append(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();
    EXPECT_EQ(TCommon::GetCRC32File(name).rightJustified(8, QLatin1Char('0')),
              TCommon::GetCRC32Str(QString::fromLatin1(big), TCommon::CheckCodeSeed));
}

TEST_F(CheckCodeTest, BarCodeTextForReportedAndUnreportedData)
{
    addProject(kID, QStringLiteral("项目一"), 1);
    user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'N', '0000100000', ?)"), {kID, kReported});
    user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'M', '1100000000', ?)"), {kID, kReported});
    user(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'P', '00001', null)"), {kID});
    // Rows N and P carry a 1 in the fifth status place and get "B", the module code and the hash
    // of the report time text, the same digits as the printed code. M, without it, gets
    // BP00000000, as does a project with no row.
    EXPECT_EQ(Common->GetBarCode(kID, QStringLiteral("N")), QStringLiteral("BNBC3D3FAB"));
    EXPECT_EQ(Common->GetBarCode(kID, QStringLiteral("M")), QStringLiteral("BP00000000"));
    // A reported row without a report date hashes the day-number 0 time.
    EXPECT_EQ(Common->GetBarCode(kID, QStringLiteral("P")),
              QStringLiteral("BP") + TCommon::GetCRC32Str(kID + QStringLiteral("_1899-12-30*00:00:00"), TCommon::CheckCodeSeed));
    EXPECT_EQ(Common->GetBarCode(QStringLiteral("2013ZX01002"), QStringLiteral("N")), QStringLiteral("BP00000000"));

    // Stable across calls, changed by one second.
    user(QStringLiteral("update tDataStatus set fReportDate=? where sModuleCode='N'"), {kReported + 1.0 / 86400});
    // Moving the report date one second gives the same hash as the printed code for that time.
    EXPECT_EQ(Common->GetBarCode(kID, QStringLiteral("N")), QStringLiteral("BNCB3A0F3D"));

    user(QStringLiteral("drop table tDataStatus"));
    // With the table gone, the database error reaches the caller instead of being turned into a
    // default code.
    EXPECT_THROW(Common->GetBarCode(kID, QStringLiteral("N")), vantrel::db::DbError);
}

TEST(Amounts, RoundHalfAwayFromZero)
{
    // Each case gives an input, the decimals kept and the exact double expected. Values such as
    // 1.005, 2.675 and 0.285 lie just below their halves in binary, yet they must still round up,
    // as their decimal reading does.
    struct Case { double in; int decimals; double out; };
    const Case cases[] = {
        {0.125, 2, 0.13},   {0.375, 2, 0.38},     {-12.345, 2, -12.35}, {0.004, 2, 0.0},
        {-0.004, 2, 0.0},   {1.005, 2, 1.01},     {2.675, 2, 2.68},     {1234.5678, 2, 1234.57},
        {0.285, 2, 0.29},   {1.15, 1, 1.2},       {-1.25, 1, -1.3},     {0.5, 0, 1.0},
        {-2.5, 0, -3.0},    {99.995, 2, 100.0},   {0.995, 2, 1.0},      {12.0, 2, 12.0},
        {1e-20, 2, 0.0},    {123456789012.345, 2, 123456789012.35},     {0.1 + 0.2, 2, 0.3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfAwayFromZero(c.in, c.decimals), c.out) << c.in << " @" << c.decimals;
    // Amounts that already have at most the kept decimals come back as they are, next to ones just
    // off them, which do not.
    for (long long k : {1LL, 7LL, 10LL, 99LL, 101LL, 105LL, 12345LL, 999999LL, 100000001LL, 123456789012345LL, 4503599627370495LL})
        for (int sign : {1, -1}) {
            // The amount is k signed hundredths, already at two decimals. roundAmount, and
            // three-decimal rounding of k thousandths, must return such values unchanged.
            const double amount = static_cast<double>(sign * k) / 100;
            EXPECT_EQ(roundAmount(amount), amount) << amount;
            EXPECT_EQ(roundHalfAwayFromZero(static_cast<double>(sign * k) / 1000, 3), static_cast<double>(sign * k) / 1000) << k;
            if (k < 100000000000LL) { // k.kk4 and k.kk5, read from their decimal text
                EXPECT_EQ(roundAmount(static_cast<double>(sign * (k * 10 + 4)) / 1000), amount) << amount;
                EXPECT_EQ(roundAmount(static_cast<double>(sign * (k * 10 + 5)) / 1000), static_cast<double>(sign * (k + 1)) / 100) << amount;
            }
        }
    // Rounding -0.004 gives positive zero, so a rounded zero carries no sign.
    EXPECT_FALSE(std::signbit(roundAmount(-0.004)));
    // amountSqlText writes the rounded amount as plain decimal text, so 0.004 becomes just 0.
    EXPECT_EQ(amountSqlText(-12.345), QStringLiteral("-12.35"));
    EXPECT_EQ(amountSqlText(1234567.125), QStringLiteral("1234567.13"));
    EXPECT_EQ(amountSqlText(0.004), QStringLiteral("0"));
}
