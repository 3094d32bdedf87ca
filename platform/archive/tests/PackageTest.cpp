/*
 * Exercises the password-protected package writer and reader end to end through temporary files:
 * `writeSample` builds a typical two-entry package with the real writer, while `makeRawZip` and
 * `patchChecksums` build archives through libzip or patch their bytes directly, giving packages
 * the writer itself never produces. Each test writes into the fixture's own temporary folder, so
 * paths never collide between tests. Refusals are checked by the `ArchiveError` kind, sometimes by
 * the exact message, and always by looking at what is left on disk afterwards. Tests that need the
 * `7z` program skip that part when it is not installed.
 */
#include "Package.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace vantrel::archive;

namespace {

const QString kPassword = QStringLiteral("pa55-word");

// The name filter every extraction uses: the one database name in any case, or any name ending in
// `.DOC` in any case. So `evil.sh` and `VANTRELdb.mdb.exe` are refused, and `vantreldb.MDB` would
// be accepted by the filter itself.
bool acceptPackageNames(const QString& name)
{
    return name.compare(QStringLiteral("VANTRELdb.mdb"), Qt::CaseInsensitive) == 0 ||
           name.endsWith(QStringLiteral(".DOC"), Qt::CaseInsensitive);
}

class PackageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes `content` into the temporary folder under `name` and returns the full path; the file
    // is closed when `f` goes out of scope, so it is complete before the caller uses it.
    QString makeFile(const QString& name, const QByteArray& content)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }

    // A zip written straight through libzip, for archives our writer would never produce.
    struct RawEntry {
        QString name;
        QByteArray content;
        // Each raw entry is AES-256 encrypted and deflated unless the case says otherwise.
        zip_uint16_t encryption = ZIP_EM_AES_256;
        zip_uint32_t unixMode = 0; // 0 keeps the default attributes
        zip_int32_t method = ZIP_CM_DEFLATE;
    };
    QString makeRawZip(const QString& name, const std::vector<RawEntry>& entries)
    {
        const QString zipPath = path(name);
        int code = 0;
        // ZIP_TRUNCATE lets one test build several archives under the same name, each replacing
        // the last.
        zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(za, nullptr);
        // zip_source_buffer is given no ownership (last argument 0), so the bytes must stay alive
        // until zip_close reads them; `keep` holds a handle to each entry's content until then.
        std::vector<QByteArray> keep;
        for (const RawEntry& e : entries) {
            keep.push_back(e.content);
            zip_source_t* src = zip_source_buffer(za, keep.back().constData(), keep.back().size(), 0);
            const zip_int64_t i = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(i, 0) << e.name.toStdString();
            // Stored entries take level 0 and deflated ones level 9, the same level the writer
            // uses.
            zip_set_file_compression(za, i, e.method, e.method == ZIP_CM_STORE ? 0 : 9);
            if (e.encryption != ZIP_EM_NONE)
                zip_file_set_encryption(za, i, e.encryption, kPassword.toUtf8().constData());
            // The Unix mode goes in the high 16 bits of the external attributes; with S_IFLNK this
            // makes the entry a symbolic link whose content is the link target.
            if (e.unixMode)
                zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        }
        EXPECT_EQ(zip_close(za), 0);
        return zipPath;
    }

    // Patches the checksum of every entry (local and central headers) to `crc`; with `ae2` the
    // WinZip AES extra fields are marked as version AE-2, as 7-Zip writes them.
    static void patchChecksums(const QString& zipPath, quint32 crc, bool ae2)
    {
        QFile f(zipPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        auto put32 = [&](qsizetype at) {
            for (int k = 0; k < 4; ++k)
                bytes[at + k] = char((crc >> (8 * k)) & 0xff);
        };
        // The CRC-32 field sits 14 bytes after each local header signature and 16 bytes after each
        // central header signature. Both copies are patched so they agree with each other and
        // differ only from the data.
        for (qsizetype at = 0; (at = bytes.indexOf(QByteArray::fromHex("504b0304"), at)) >= 0; at += 4)
            put32(at + 14);
        for (qsizetype at = 0; (at = bytes.indexOf(QByteArray::fromHex("504b0102"), at)) >= 0; at += 4)
            put32(at + 16);
        // The byte at offset 4 of each match is the AES version field, set here to 2.
        if (ae2)
            for (qsizetype at = 0; (at = bytes.indexOf(QByteArray::fromHex("0199070001004145"), at)) >= 0; at += 8)
                bytes[at + 4] = 2;
        f.seek(0);
        f.write(bytes);
    }

    // Builds a database file of exactly 100,003 bytes: the list of numbers is cut or padded with
    // 'y' to 100,000 bytes, then "end" is appended. Together with the 19-byte UTF-8 document this
    // makes 100,022 bytes, the total the free-space test relies on.
    QString writeSample()
    {
        QByteArray bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += QByteArray::number(i * 7919 % 10007) + ',';
        bytes = bytes.leftJustified(100000, 'y', true) + "end";
        const QString db = makeFile(QStringLiteral("db.bin"), bytes);
        const QString doc = makeFile(QStringLiteral("doc.bin"), "<html>报告</html>");
        const QString zipPath = path(QStringLiteral("out.zov"));
        writePackage(zipPath,
                     {{QStringLiteral("VANTRELdb.mdb"), db}, {QStringLiteral("M_00000001001.DOC"), doc}}, kPassword);
        return zipPath;
    }
};

TEST_F(PackageTest, WritesDeflateAes256InOrderAndReadsItBack)
{
    const QString zipPath = writeSample();
    EXPECT_EQ(listPackage(zipPath), (QStringList{QStringLiteral("VANTRELdb.mdb"), QStringLiteral("M_00000001001.DOC")}));
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, nullptr);
    ASSERT_NE(za, nullptr);
    // Both entries must come out of the writer as Deflate with AES-256, in the order they were
    // given.
    for (zip_uint64_t i = 0; i < 2; ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
        EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    }
    zip_discard(za);
    // A finished write leaves no part file beside the package.
    EXPECT_FALSE(QFile::exists(zipPath + QStringLiteral(".part")));

    const QString target = path(QStringLiteral("recv"));
    EXPECT_EQ(extractPackage(zipPath, target, kPassword, acceptPackageNames).size(), 2);
    QFile doc(target + QStringLiteral("/M_00000001001.DOC"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(doc.readAll()), QStringLiteral("<html>报告</html>"));
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/VANTRELdb.mdb")).size(), 100003);
}

// The extraction's progress moves while a large entry is written, not only between entries, never
// goes back, and ends at 1.
TEST_F(PackageTest, ExtractionProgressFollowsTheBytesWithinAnEntry)
{
    const QString zipPath = writeSample();
    std::vector<double> positions;
    extractPackage(zipPath, path(QStringLiteral("recv")), kPassword, acceptPackageNames, {},
                   [&](double position) { positions.push_back(position); });
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // Progress must never go back and must end exactly at 1.
    EXPECT_DOUBLE_EQ(positions.back(), 1.0);
    // The first entry (100,003 bytes) is written in pieces of 64 KiB.
    EXPECT_GE(std::count_if(positions.begin(), positions.end(), [](double p) { return p > 0 && p < 0.5; }), 2);
}

TEST_F(PackageTest, SevenZipListsAndExtractsWithThePassword)
{
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "7z is not installed";
    const QString zipPath = writeSample();
    QProcess p;
    p.start(sevenZip, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + kPassword,
                       QStringLiteral("-o") + path(QStringLiteral("7z")), zipPath});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    EXPECT_EQ(QFileInfo(path(QStringLiteral("7z/VANTRELdb.mdb"))).size(), 100003);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("7z/M_00000001001.DOC"))));
}

// The writer only produces AES, so a traditional-scheme package is built raw to show the reader
// still accepts it.
TEST_F(PackageTest, ReadsTheTraditionalPasswordScheme)
{
    const QString zipPath = makeRawZip(QStringLiteral("trad.zov"),
                                       {{QStringLiteral("VANTRELdb.mdb"), "abc", ZIP_EM_TRAD_PKWARE}});
    EXPECT_EQ(extractPackage(zipPath, path(QStringLiteral("r")), kPassword, acceptPackageNames),
              QStringList{QStringLiteral("VANTRELdb.mdb")});
}

TEST_F(PackageTest, RefusesUnsafeOrForeignEntriesAndWritesNothing)
{
    struct Case {
        const char* label;
        std::vector<RawEntry> entries;
        ArchiveError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"parent folder", {{QStringLiteral("VANTRELdb.mdb"), "a"}, {QStringLiteral("../x.DOC"), "b"}}, ArchiveError::Kind::BadEntry},
        {"sub folder", {{QStringLiteral("sub/N_1.DOC"), "b"}}, ArchiveError::Kind::BadEntry},
        {"absolute", {{QStringLiteral("/tmp/N_1.DOC"), "b"}}, ArchiveError::Kind::BadEntry},
        {"backslash", {{QStringLiteral("..\\N_1.DOC"), "b"}}, ArchiveError::Kind::BadEntry},
        {"not accepted", {{QStringLiteral("evil.sh"), "b"}}, ArchiveError::Kind::BadEntry},
        {"link", {{QStringLiteral("N_1.DOC"), "/etc/passwd", ZIP_EM_AES_256, S_IFLNK | 0777}}, ArchiveError::Kind::BadEntry},
        {"case duplicate", {{QStringLiteral("VANTRELdb.mdb"), "a"}, {QStringLiteral("vantreldb.MDB"), "b"}}, ArchiveError::Kind::BadEntry},
        {"not encrypted", {{QStringLiteral("VANTRELdb.mdb"), "a", ZIP_EM_NONE}}, ArchiveError::Kind::BadEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zipPath = makeRawZip(QStringLiteral("bad.zov"), c.entries);
        const QString target = path(QStringLiteral("recv_bad"));
        try {
            extractPackage(zipPath, target, kPassword, acceptPackageNames);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
        }
        // System and hidden files are listed too, so a link or dot file left behind would still be
        // caught.
        EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.DOC"))));
    }
}

TEST_F(PackageTest, RefusesAZipBombBySizeAndRatio)
{
    // Four MiB of zero bytes deflate far beyond any ratio limit. Each of the three limits below is
    // broken on its own, by the entry size, by the ratio or by the total, and each must be
    // reported as TooLarge.
    const QString zipPath = makeRawZip(QStringLiteral("bomb.zov"), {{QStringLiteral("VANTRELdb.mdb"), QByteArray(4 << 20, '\0')}});
    for (const ExtractLimits& limits :
         {ExtractLimits{.maxEntrySize = 1 << 20}, ExtractLimits{.maxRatio = 100.0}, ExtractLimits{.maxTotalSize = 1 << 20}}) {
        try {
            extractPackage(zipPath, path(QStringLiteral("r")), kPassword, acceptPackageNames, limits);
            ADD_FAILURE() << "bomb accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveError::Kind::TooLarge);
        }
    }
    // No run may have left the entry behind, whichever limit refused it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("r/VANTRELdb.mdb"))));
}

// Writing and reading apply one set of limits: a package beyond them is refused before it replaces
// anything (the ratio once the entries are compressed), with the reason, and one within them is read.
TEST_F(PackageTest, WritingRefusesWhatReadingWithTheSameLimitsRefuses)
{
    QByteArray numbers;
    for (int i = 0; numbers.size() < 100000; ++i)
        numbers += QByteArray::number(i * 7919 % 10007) + ',';
    // Deflate packs these numbers at about 2.5 : 1, which breaks a ratio limit of 1.5 but not the
    // default of 1000.
    const QString db = makeFile(QStringLiteral("db.bin"), numbers.left(100000)); // about 2.5 : 1 with Deflate
    const QString doc = makeFile(QStringLiteral("doc.bin"), "<html>报告</html>");
    const std::vector<PackageEntry> two{{QStringLiteral("VANTRELdb.mdb"), db}, {QStringLiteral("M_00000001001.DOC"), doc}};
    struct Case {
        const char* label;
        std::vector<PackageEntry> entries;
        ExtractLimits limits;
        ArchiveError::Kind kind;
    };
    // With the 19-byte document the two entries hold 100,019 bytes, so a total limit of 100,010 is
    // broken; the 100,000-byte database alone breaks an entry limit of 50,000.
    const Case cases[] = {
        {"too many entries", two, ExtractLimits{.maxEntries = 1}, ArchiveError::Kind::TooLarge},
        {"an entry too large", two, ExtractLimits{.maxEntrySize = 50000}, ArchiveError::Kind::TooLarge},
        {"too large in all", two, ExtractLimits{.maxTotalSize = 100010}, ArchiveError::Kind::TooLarge},
        {"compressed beyond the ratio", two, ExtractLimits{.maxRatio = 1.5}, ArchiveError::Kind::TooLarge},
        {"a name the reader refuses", {{QStringLiteral("VANTRELdb.mdb.exe"), db}}, ExtractLimits{}, ArchiveError::Kind::BadEntry},
        {"a name twice", {{QStringLiteral("M_1.DOC"), doc}, {QStringLiteral("m_1.doc"), doc}}, ExtractLimits{},
         ArchiveError::Kind::BadEntry},
    };
    // An older package sits at the target throughout; after every refusal it must still hold these
    // bytes, and no part file may remain.
    const QString zipPath = makeFile(QStringLiteral("out.zov"), "the older package");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            writePackage(zipPath, c.entries, kPassword, c.limits, acceptPackageNames);
            ADD_FAILURE() << "written";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            // Every write refusal must end with the same closing sentence, which says the reader
            // would refuse such a package.
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("读取时会拒绝这样的数据包，因此没有写入。"))) << e.what();
        }
        QFile old(zipPath);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the older package"));
        EXPECT_FALSE(QFile::exists(zipPath + QStringLiteral(".part")));
    }
    // Exactly at the limits: written, and read with the same limits.
    const ExtractLimits exact{.maxEntrySize = 100000, .maxTotalSize = 100000 + QFileInfo(doc).size(), .maxEntries = 2};
    writePackage(zipPath, two, kPassword, exact, acceptPackageNames);
    EXPECT_EQ(extractPackage(zipPath, path(QStringLiteral("recv")), kPassword, acceptPackageNames, exact).size(), 2);
}

TEST_F(PackageTest, RefusesExactDuplicateNames)
{
    // libzip will not write two equal names, so the second name is patched in the raw bytes.
    const QString zipPath = makeRawZip(QStringLiteral("dup.zov"), {{QStringLiteral("N_1.DOC"), "a"}, {QStringLiteral("N_2.DOC"), "b"}});
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The two names have the same length, so replacing one with the other moves no offset in
    // either the local or the central headers.
    bytes.replace("N_2.DOC", "N_1.DOC");
    f.seek(0);
    f.write(bytes);
    f.close();
    try {
        extractPackage(zipPath, path(QStringLiteral("r")), kPassword, acceptPackageNames);
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        // Said as what it is, not as a file that exists already.
        EXPECT_EQ(e.message(), QStringLiteral("数据包【dup.zov】中的文件【N_1.DOC】出现了两次。"));
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("r/N_1.DOC"))));
}

TEST_F(PackageTest, WrongPasswordTruncatedAndForeignFilesAreRefused)
{
    const QString zipPath = writeSample();
    try {
        extractPackage(zipPath, path(QStringLiteral("r1")), QStringLiteral("other"), acceptPackageNames);
        ADD_FAILURE() << "wrong password accepted";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::WrongPassword);
    }
    EXPECT_TRUE(QDir(path(QStringLiteral("r1"))).entryList(QDir::Files).isEmpty());

    QFile::copy(zipPath, path(QStringLiteral("cut.zov")));
    QFile cut(path(QStringLiteral("cut.zov")));
    // Half of the archive is cut off, and with it the central directory at its end.
    cut.resize(cut.size() / 2);
    EXPECT_THROW(extractPackage(cut.fileName(), path(QStringLiteral("r2")), kPassword, acceptPackageNames), ArchiveError);

    // A damaged byte inside the compressed data: the checksum or authentication code catches it.
    QFile::copy(zipPath, path(QStringLiteral("flip.zov")));
    QFile flip(path(QStringLiteral("flip.zov")));
    ASSERT_TRUE(flip.open(QIODevice::ReadWrite));
    // Offset 200 lies inside the first entry's compressed data, which runs to many kilobytes.
    flip.seek(200);
    char c = 0;
    flip.getChar(&c);
    flip.seek(200);
    flip.putChar(char(c ^ 0x5a));
    flip.close();
    EXPECT_THROW(extractPackage(flip.fileName(), path(QStringLiteral("r3")), kPassword, acceptPackageNames), ArchiveError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("r3/VANTRELdb.mdb"))));

    // A text file with no zip structure at all must be reported as NotAnArchive, not Corrupt.
    const QString text = makeFile(QStringLiteral("plain.zov"), "just text");
    try {
        extractPackage(text, path(QStringLiteral("r4")), kPassword, acceptPackageNames);
        ADD_FAILURE() << "text accepted";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::NotAnArchive);
    }
}

// Entries of WinZip AES version AE-2 (what 7-Zip writes with -mem=AES256) carry no checksum; their
// authentication code tells damage. A checksum error is damage, never a wrong password.
TEST_F(PackageTest, ReadsAesEntriesWithoutChecksumAndReportsDamageAsDamage)
{
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "第" + QByteArray::number(i) + "行,";
    // Both compression methods are run because a stored entry has no Deflate stream to fail on its
    // own, so only the authentication code can reveal the damage.
    for (const zip_int32_t method : {ZIP_CM_DEFLATE, ZIP_CM_STORE}) {
        SCOPED_TRACE(method);
        const QString zipPath =
            makeRawZip(QStringLiteral("ae2.zov"), {{QStringLiteral("VANTRELdb.mdb"), text, ZIP_EM_AES_256, 0, method},
                                                   {QStringLiteral("N_1.DOC"), "x", ZIP_EM_AES_256, 0, method}});
        // Setting every CRC to zero with the AE-2 mark reproduces what 7-Zip writes: a reader that
        // still compared checksums would refuse these entries.
        patchChecksums(zipPath, 0, true);
        const QString target = path(QStringLiteral("ae2"));
        EXPECT_EQ(extractPackage(zipPath, target, kPassword, acceptPackageNames),
                  (QStringList{QStringLiteral("VANTRELdb.mdb"), QStringLiteral("N_1.DOC")}));
        QFile db(target + QStringLiteral("/VANTRELdb.mdb"));
        ASSERT_TRUE(db.open(QIODevice::ReadOnly));
        EXPECT_EQ(db.readAll(), text);
        // The folder is cleared so the emptiness check after the damaged extraction only sees what
        // that run left behind.
        QDir(target).removeRecursively();

        // One flipped byte of the encrypted data: damage, and nothing is left behind.
        QFile f(zipPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray header = f.read(30);
        // The data starts after the 30-byte fixed header plus the name and extra lengths, which
        // are stored little-endian at offsets 26 and 28. The AES data then opens with a 16-byte
        // salt and a 2-byte password check, and the flip falls 40 bytes further into the encrypted
        // content.
        const qint64 at = 30 + quint8(header[26]) + 256 * quint8(header[27]) + quint8(header[28]) + 256 * quint8(header[29]) +
                          16 + 2 + 40; // past the salt and the password check
        f.seek(at);
        char c = 0;
        f.getChar(&c);
        f.seek(at);
        f.putChar(char(c ^ 0x20));
        f.close();
        try {
            extractPackage(zipPath, target, kPassword, acceptPackageNames);
            ADD_FAILURE() << "damaged entry accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveError::Kind::Corrupt) << e.message().toStdString();
        }
        EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
    }

    // A wrong checksum on an entry that has one (AES version 1, traditional scheme) is damage.
    for (const zip_uint16_t encryption : {zip_uint16_t(ZIP_EM_AES_256), zip_uint16_t(ZIP_EM_TRAD_PKWARE)}) {
        const QString zipPath = makeRawZip(QStringLiteral("crc.zov"), {{QStringLiteral("VANTRELdb.mdb"), text, encryption}});
        // Without the AE-2 mark the entry keeps its checksum, so the patched value no longer
        // matches the data.
        patchChecksums(zipPath, 0x12345678, false);
        try {
            extractPackage(zipPath, path(QStringLiteral("crc")), kPassword, acceptPackageNames);
            ADD_FAILURE() << "bad checksum accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveError::Kind::Corrupt) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("校验和不符"))) << e.message().toStdString();
            // The user message is in Chinese; `detail` must still hold libzip's own text so the
            // log keeps it.
            EXPECT_FALSE(e.detail().isEmpty()); // libzip's own words, for the log
        }
    }

    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (sevenZip.isEmpty())
        return;
    const QString db = makeFile(QStringLiteral("VANTRELdb.mdb"), text);
    const QString zipPath = path(QStringLiteral("7z.zov"));
    QProcess p;
    // A 7-Zip AES archive is added last as a real-world check; the test ends quietly above when 7z
    // is missing.
    p.start(sevenZip, {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
                       QStringLiteral("-p") + kPassword, zipPath, db});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    EXPECT_EQ(extractPackage(zipPath, path(QStringLiteral("7zout")), kPassword, acceptPackageNames),
              QStringList{QStringLiteral("VANTRELdb.mdb")});
}

TEST_F(PackageTest, RefusesAPackageLargerThanTheFreeSpaceBeforeExtracting)
{
    const QString zipPath = writeSample();
    ExtractLimits limits;
    // The reported free space is fixed at 50,000 bytes, below the 100,022 the sample needs.
    limits.availableSpace = [](const QString&) { return qint64(50000); };
    try {
        extractPackage(zipPath, path(QStringLiteral("full")), kPassword, acceptPackageNames, limits);
        ADD_FAILURE() << "extracted beyond the free space";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::DiskFull);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("磁盘空间不足"))) << e.message().toStdString();
        // Sizes below 1 MB in KB: 100,022 bytes needed, 50,000 free.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("需要 98 KB，而磁盘上只有 48 KB 可用。"))) << e.message().toStdString();
    }
    EXPECT_TRUE(QDir(path(QStringLiteral("full"))).entryList(QDir::Files).isEmpty());
}

TEST_F(PackageTest, AFailedWriteKeepsTheOldPackage)
{
    const QString zipPath = writeSample();
    const qint64 before = QFileInfo(zipPath).size();
    // A missing source file must fail the write while the earlier package keeps its size.
    EXPECT_THROW(writePackage(zipPath, {{QStringLiteral("VANTRELdb.mdb"), path(QStringLiteral("missing"))}}, kPassword),
                 ArchiveError);
    EXPECT_EQ(QFileInfo(zipPath).size(), before);
    // An empty entry list with an empty password must also be refused.
    EXPECT_THROW(writePackage(zipPath, {}, QString()), ArchiveError);
}

} // namespace

// A package that cannot be written whole (the disk fills up) leaves the old package as it was,
// nothing beside it, and says why in Chinese (libzip's own text is English).
TEST_F(PackageTest, WriteOnAFullDiskKeepsTheOldPackageAndSaysWhy)
{
    // Seeded random bytes barely compress, so the archive will be far larger than 4096 bytes.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QString db = makeFile(QStringLiteral("VANTRELdb.mdb"), noise);
    const QString zipPath = path(QStringLiteral("out.zov"));
    const QByteArray old = "an older package";
    makeFile(QStringLiteral("out.zov"), old);
    QString message;
    {
        // The block confines `full`, so its 4096-byte limit is over before the files are checked
        // below.
        vantrel::FileSizeLimit full(4096);
        try {
            writePackage(zipPath, {{QStringLiteral("VANTRELdb.mdb"), db}}, kPassword);
        } catch (const ArchiveError& e) {
            message = e.message();
        }
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法写入文件"))) << message.toStdString();
    // The message must be the package's own Chinese text, not the system's description of EFBIG.
    EXPECT_FALSE(message.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << message.toStdString();
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // Only the source file and the untouched old package remain: no part file and no libzip
    // temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("VANTRELdb.mdb"), QStringLiteral("out.zov")}));
}
