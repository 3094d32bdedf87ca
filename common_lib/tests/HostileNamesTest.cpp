// File and folder names that no file call can take as they are: a name holding a null byte, and
// names of things that are not regular files (a named pipe). Each call refuses at once.
#include "RavlTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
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
