// File and folder names that no file call can take as they are: a name holding a null byte or bytes
// that are not GBK, and names of things that are not regular files (a named pipe). Each call refuses
// at once.
#include "RavlTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using ravltest::Str;
using ravltest::takeList;

namespace {

// A GBK name whose bytes are the UTF-8 path, a null byte and a tail.
Str withNul(const QString& path, std::string_view tail)
{
    std::string b = ravl::utf8ToGbk(path.toStdString());
    b += '\0';
    b += tail;
    return Str::bytes(b);
}

// Runs `call` and fails when it has not returned within a few seconds. A call stuck on the pipe is
// released by opening the pipe's other end, so that the test itself ends.
void returnsPromptly(const char* what, const std::string& fifo, const std::function<void()>& call)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return;
    ADD_FAILURE() << what << " blocked on a named pipe";
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    done.wait();
}

} // namespace

TEST(HostileNames, NullByteInAFolderNameIsRefused)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("库"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub")));
    QFile f(root + QStringLiteral("/sub/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The name up to the null byte is a real folder: nothing may act on it.
    EXPECT_TRUE(takeList(GetDirectoryInfo(withNul(root, "x").get(), 2)).empty());
    EXPECT_TRUE(takeList(GetDirectoryInfo(withNul(root, "").get(), 1)).empty());
    EXPECT_FALSE(DeleteDir(withNul(root, "x").get()));
    EXPECT_FALSE(DeleteDir(withNul(root, "").get()));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/sub/a.txt")));

    const Str target = Str::gbk(tmp.filePath(QStringLiteral("copy")).toStdString());
    EXPECT_FALSE(CopyDir(withNul(root, "x").get(), target.get()));
    EXPECT_FALSE(CopyDir(Str::gbk(root.toStdString()).get(), withNul(root, "/sub").get()));
    EXPECT_FALSE(MoveDir(withNul(root, "").get(), target.get()));
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("copy"))));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/sub/a.txt")));

    const QString file = root + QStringLiteral("/sub/a.txt");
    EXPECT_EQ(GetFileSize(withNul(file, "x").get()), -1);
    EXPECT_EQ(GetFileCreateTime(withNul(file, "").get()), 0.0);
    EXPECT_FALSE(Base64DecodeFile(Str::bytes("YWJj").get(), withNul(file, "x").get(),
                                  Str::bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").get()));
}

TEST(HostileNames, BytesThatAreNotGbkNameNoOtherFile)
{
    // Each name is refused; decoded with replacement characters it would name the existing entry
    // beside it, which must stay as it is.
    const struct {
        std::string gbkTail, utf8Tail;
    } names[] = {
        {"x\xFF", "x\uFFFD"},           // a byte that is no character
        {"y\x81\xFF", "y\uFFFD\uFFFD"}, // a lead byte with an invalid second byte
        {"z\x81", "z\uFFFD"},           // a lead byte cut off at the end
    };
    const Str alphabet = Str::bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (const auto& n : names) {
        QTemporaryDir tmp;
        const std::string base = tmp.path().toStdString() + '/';
        const QString folder = QString::fromStdString(base + n.utf8Tail);
        const QString file = folder + QStringLiteral(".txt");
        const QString db = folder + QStringLiteral(".db");
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "src/in")));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &h), SQLITE_OK);
        sqlite3_exec(h, "create table t(a)", nullptr, nullptr, nullptr);
        sqlite3_close(h);

        const Str badFolder = Str::bytes(base + n.gbkTail), badFile = Str::bytes(base + n.gbkTail + ".txt"),
                  badDb = Str::bytes(base + n.gbkTail + ".db");
        const Str goodTarget = Str::gbk(base + "copy"), goodDb = Str::gbk(base + "copy.db");
        const Str goodSource = Str::gbk(base + "src");
        const std::string what = n.gbkTail;
        EXPECT_FALSE(DeleteDir(badFolder.get())) << what;
        EXPECT_TRUE(takeList(GetDirectoryInfo(badFolder.get(), 2)).empty()) << what;
        EXPECT_FALSE(CopyDir(badFolder.get(), goodTarget.get())) << what;
        EXPECT_FALSE(MoveDir(badFolder.get(), goodTarget.get())) << what;
        EXPECT_FALSE(CopyDir(goodSource.get(), badFolder.get())) << what;
        EXPECT_FALSE(MoveDir(goodSource.get(), badFolder.get())) << what;
        EXPECT_EQ(GetFileSize(badFile.get()), -1) << what;
        EXPECT_EQ(GetFileCreateTime(badFile.get()), 0.0) << what;
        Str r;
        Base64EncodeFile(r.out(), badFile.get(), alphabet.get());
        EXPECT_EQ(r.raw(), "") << what;
        GetEXEVersionInfo(r.out(), badFile.get(), Str::bytes("FileVersion").get());
        EXPECT_EQ(r.raw(), "") << what;
        EXPECT_FALSE(Base64DecodeFile(Str::bytes("YWJj").get(), badFile.get(), alphabet.get())) << what;
        EXPECT_FALSE(CompactAndRepairAccessDB(badDb.get(), goodDb.get())) << what;

        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("sub")}) << what;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "keep") << what;
        // Nothing new beside them: no copy, no moved source, no compacted database.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 4) << what;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(base + "src/in"))) << what;
    }
}

TEST(HostileNames, NamedPipesNeverBlock)
{
    QTemporaryDir tmp;
    const std::string fifo = tmp.filePath(QStringLiteral("pipe")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Str name = Str::gbk(fifo);
    const Str alphabet = Str::bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

    returnsPromptly("GetFileSize", fifo, [&] { EXPECT_EQ(GetFileSize(name.get()), -1); });
    returnsPromptly("GetFileCreateTime", fifo, [&] { EXPECT_EQ(GetFileCreateTime(name.get()), 0.0); });
    returnsPromptly("Base64EncodeFile", fifo, [&] {
        Str r;
        Base64EncodeFile(r.out(), name.get(), alphabet.get());
        EXPECT_EQ(r.raw(), "");
    });
    returnsPromptly("GetEXEVersionInfo", fifo, [&] {
        Str r;
        GetEXEVersionInfo(r.out(), name.get(), Str::bytes("FileVersion").get());
        EXPECT_EQ(r.raw(), "");
    });
    returnsPromptly("CompactAndRepairAccessDB", fifo, [&] {
        EXPECT_FALSE(CompactAndRepairAccessDB(name.get(), Str::gbk(tmp.filePath(QStringLiteral("c.mdb")).toStdString()).get()));
    });
}
