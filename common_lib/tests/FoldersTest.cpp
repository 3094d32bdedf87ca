#include "RavlTestSupport.h"
#include "ResourceLimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using ravltest::Str;
using ravltest::takeList;

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

Str name(const QString& path) { return Str::gbk(path.toStdString()); }

bool deleteDir(const QString& path) { return DeleteDir(name(path).get()) != 0; }
bool copyDir(const QString& s, const QString& d) { return CopyDir(name(s).get(), name(d).get()) != 0; }
bool moveDir(const QString& s, const QString& d) { return MoveDir(name(s).get(), name(d).get()) != 0; }

std::vector<std::string> listing(const QString& folder, int32_t mode)
{
    return takeList(GetDirectoryInfo(name(folder).get(), mode));
}

std::set<std::string> asSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// A small tree with Chinese names, a read-only file and a read-only folder.
QString makeTree(const QTemporaryDir& tmp)
{
    const QString root = tmp.filePath(QStringLiteral("工作"));
    writeFile(root + QStringLiteral("/a.txt"), "a");
    writeFile(root + QStringLiteral("/报表/b.txt"), "b");
    writeFile(root + QStringLiteral("/报表/深/c.txt"), "c");
    writeFile(root + QStringLiteral("/ro/locked.txt"), "r");
    QFile::setPermissions(root + QStringLiteral("/ro/locked.txt"), QFile::ReadOwner);
    ::chmod(QFile::encodeName(root + QStringLiteral("/ro")).constData(), 0555);
    return root;
}

// What stands at a path, not following a link: 'd' folder, 'f' file, 'l' link, 'p' pipe, 'c' device,
// '-' nothing.
char kindAt(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return '-';
    return S_ISDIR(st.st_mode)    ? 'd'
           : S_ISREG(st.st_mode)  ? 'f'
           : S_ISLNK(st.st_mode)  ? 'l'
           : S_ISFIFO(st.st_mode) ? 'p'
           : S_ISCHR(st.st_mode)  ? 'c'
                                  : '?';
}

// A named pipe ('p') or a character device like the null device ('c') at `path`; false when the
// system does not let us make it.
bool makeNode(const QString& path, char kind)
{
    const QByteArray p = QFile::encodeName(path);
    return kind == 'p' ? ::mkfifo(p.constData(), 0600) == 0 : ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// The descriptor limit at which no further file can be opened: the lowest free descriptor.
rlim_t noMoreDescriptors(const QString& anyPath)
{
    const int probe = ::open(QFile::encodeName(anyPath).constData(), O_RDONLY | O_CLOEXEC);
    ::close(probe);
    return static_cast<rlim_t>(probe);
}

// The names in a folder, sorted.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DeleteDir, MissingFolderIsTrueAndChangesNothing)
{
    QTemporaryDir tmp;
    EXPECT_TRUE(deleteDir(tmp.filePath(QStringLiteral("none"))));
    EXPECT_TRUE(QFileInfo::exists(tmp.path()));
}

TEST(DeleteDir, RemovesNestedAndReadOnlyEntriesWithoutFollowingLinks)
{
    QTemporaryDir tmp;
    const QString root = makeTree(tmp);
    const QString keep = tmp.filePath(QStringLiteral("keep"));
    writeFile(keep + QStringLiteral("/precious.txt"), "x");
    ASSERT_TRUE(QFile::link(keep, root + QStringLiteral("/报表/link")));
    EXPECT_TRUE(deleteDir(root + QStringLiteral("/"))); // a trailing separator is accepted
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(readFile(keep + QStringLiteral("/precious.txt")), "x");

    // A link given as the folder itself is removed; its target stays.
    const QString link = tmp.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(keep, link));
    EXPECT_TRUE(deleteDir(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(keep + QStringLiteral("/precious.txt")));
}

// A name with ".." names the folder it comes to when read as written ("a/b/.." is "a"): that folder
// goes, and the answer is whether it is gone.
TEST(DeleteDir, ANameWithDotDotDeletesTheFolderItNames)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath(QStringLiteral("a"));
    writeFile(a + QStringLiteral("/b/b.txt"), "b");
    writeFile(a + QStringLiteral("/c.txt"), "c");
    writeFile(tmp.filePath(QStringLiteral("keep.txt")), "keep");
    EXPECT_TRUE(deleteDir(a + QStringLiteral("/b/..")));
    EXPECT_EQ(kindAt(a), '-');
    EXPECT_EQ(readFile(tmp.filePath(QStringLiteral("keep.txt"))), "keep");

    writeFile(a + QStringLiteral("/b/b.txt"), "b");
    EXPECT_TRUE(deleteDir(a + QStringLiteral("/./b/../")));
    EXPECT_EQ(kindAt(a), '-');
    EXPECT_EQ(entries(tmp.path()), QStringList{QStringLiteral("keep.txt")});
}

// Everything below `root`, not following links, sorted: folders end in "/", links in "@".
QStringList treeOf(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        out << relative + (info.isSymLink() ? QStringLiteral("@") : info.isDir() ? QStringLiteral("/") : QString());
    }
    out.sort();
    return out;
}

// A name whose last parts are "." or ".." names the folder it comes to when read as written, as
// DeleteDir reads it ("w/src/sub/.." is w/src, also when sub is a link): copies, moves and deletes
// act on that folder, never beside or outside it, and a refusal changes nothing.
TEST(Folders, NamesEndingInDotsNameTheFolderTheyComeTo)
{
    enum Op { Copy, Move, Delete };
    const struct Case {
        Op op;
        const char* source;
        const char* destination;
        bool result, sourceGone, copiedIntoDest;
    } cases[] = {
        {Copy, "w/src/sub/..", "w/dest", true, false, true},
        {Copy, "w/src/.", "w/dest/", true, false, true},
        {Copy, "w/src/lnk/..", "w/dest", true, false, true},
        {Move, "w/src/lnk/..", "w/dest", true, true, true},
        {Move, "w/src/.", "w/dest", true, true, true},
        {Move, "w/src/sub/..", "w/dest/.", true, true, true},
        {Copy, "w/src", "w/dest/..", false, false, false},        // w/src onto itself
        {Move, "w/src/sub/..", "w/src/sub", false, false, false}, // into itself
        {Move, "w/dest/..", "w/dest", false, false, false},       // w into its own folder
        {Copy, "w/src/sub/../..", "w/dest/lnk/..", false, false, false},
        {Delete, "w/src/lnk/..", "", true, true, false},
        {Delete, "w/src/.", "", true, true, false},
    };
    const QStringList before = {QStringLiteral("outside/"),        QStringLiteral("outside/x/"),
                                QStringLiteral("outside/x/y.txt"), QStringLiteral("w/"),
                                QStringLiteral("w/dest/"),         QStringLiteral("w/src/"),
                                QStringLiteral("w/src/f.txt"),     QStringLiteral("w/src/lnk@"),
                                QStringLiteral("w/src/sub/"),      QStringLiteral("w/src/sub/g.txt")};
    for (const Case& c : cases) {
        const std::string what = std::string(c.op == Copy   ? "CopyDir "
                                             : c.op == Move ? "MoveDir "
                                                            : "DeleteDir ") +
                                 c.source + " " + c.destination;
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("outside/x/y.txt")), "y");
        writeFile(tmp.filePath(QStringLiteral("w/src/f.txt")), "f");
        writeFile(tmp.filePath(QStringLiteral("w/src/sub/g.txt")), "g");
        QDir().mkpath(tmp.filePath(QStringLiteral("w/dest")));
        ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("outside/x")), tmp.filePath(QStringLiteral("w/src/lnk"))));
        ASSERT_EQ(treeOf(tmp.path()), before);

        const QString source = tmp.filePath(QString::fromUtf8(c.source)),
                      destination = tmp.filePath(QString::fromUtf8(c.destination));
        const bool result = c.op == Copy   ? copyDir(source, destination)
                            : c.op == Move ? moveDir(source, destination)
                                           : deleteDir(source);
        EXPECT_EQ(result, c.result) << what;
        QStringList expected;
        for (const QString& entry : before) {
            if (!c.sourceGone || !entry.startsWith(QStringLiteral("w/src/")))
                expected << entry;
            if (c.copiedIntoDest && entry.startsWith(QStringLiteral("w/src/")))
                expected << QStringLiteral("w/dest/") + entry.mid(2);
        }
        expected.sort();
        EXPECT_EQ(treeOf(tmp.path()), expected) << what;
        EXPECT_EQ(readFile(tmp.filePath(QStringLiteral("outside/x/y.txt"))), "y") << what;
    }
}

// A copy goes beside the destination's file and takes its place only when whole: a source that
// cannot be opened, or a copy whose writing fails part way, leaves the old file as it was and no
// part of the copy behind; a move then keeps its source too.
TEST(CopyDir, AFailedCopyKeepsTheDestinationsFile)
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("src/数据.txt"));
    writeFile(source, QByteArray(200000, 'n'));
    const QString dest = tmp.filePath(QStringLiteral("into/src"));
    const QString old = dest + QStringLiteral("/数据.txt");
    writeFile(old, "old");

    struct Case {
        const char* what;
        int resource;
        rlim_t limit;
        QString from, to;
    };
    const rlim_t noDescriptor = noMoreDescriptors(tmp.path());
    const Case cases[] = {
        {"unreadable file onto a file", RLIMIT_NOFILE, noDescriptor, source, old},
        {"unreadable file into a folder", RLIMIT_NOFILE, noDescriptor, source, dest},
        {"file onto a file, write fails", RLIMIT_FSIZE, 4096, source, old},
        {"folder merged into a folder, write fails", RLIMIT_FSIZE, 4096, tmp.filePath(QStringLiteral("src")),
         tmp.filePath(QStringLiteral("into"))},
    };
    for (const Case& c : cases) {
        for (const bool move : {false, true}) {
            writeFile(old, "old");
            bool done = true;
            {
                vantrel::ResourceLimit limit(c.resource, c.limit);
                done = move ? moveDir(c.from, c.to) : copyDir(c.from, c.to);
            }
            const std::string what = std::string(c.what) + (move ? " (move)" : " (copy)");
            EXPECT_FALSE(done) << what;
            EXPECT_TRUE(readFile(old) == "old") << what;
            EXPECT_EQ(entries(dest), QStringList{QStringLiteral("数据.txt")}) << what;
            EXPECT_EQ(readFile(source).size(), 200000) << what;
        }
    }
    // Without a limit the copy replaces the file.
    EXPECT_TRUE(copyDir(source, old));
    EXPECT_EQ(readFile(old).size(), 200000);
    EXPECT_EQ(entries(dest), QStringList{QStringLiteral("数据.txt")});
}

TEST(CopyDir, ShellRules)
{
    QTemporaryDir tmp;
    const QString root = makeTree(tmp);
    // A destination that does not exist (missing parents included) becomes the copy.
    const QString fresh = tmp.filePath(QStringLiteral("x/y/副本"));
    ASSERT_TRUE(copyDir(root, fresh));
    EXPECT_EQ(readFile(fresh + QStringLiteral("/报表/深/c.txt")), "c");
    EXPECT_EQ(readFile(fresh + QStringLiteral("/ro/locked.txt")), "r");

    // An existing destination receives the folder inside it; files in the way are replaced, even
    // read-only ones.
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    writeFile(dest + QStringLiteral("/工作/a.txt"), "old");
    QFile::setPermissions(dest + QStringLiteral("/工作/a.txt"), QFile::ReadOwner);
    writeFile(dest + QStringLiteral("/工作/extra.txt"), "kept");
    ASSERT_TRUE(copyDir(root + QStringLiteral("/"), dest + QStringLiteral("/")));
    EXPECT_EQ(readFile(dest + QStringLiteral("/工作/a.txt")), "a");
    EXPECT_EQ(readFile(dest + QStringLiteral("/工作/extra.txt")), "kept");
    EXPECT_EQ(readFile(dest + QStringLiteral("/工作/报表/b.txt")), "b");

    // A file where the folder copy would go is not destroyed to make room.
    writeFile(tmp.filePath(QStringLiteral("plain/工作")), "file");
    EXPECT_FALSE(copyDir(root, tmp.filePath(QStringLiteral("plain"))));
    EXPECT_EQ(readFile(tmp.filePath(QStringLiteral("plain/工作"))), "file");

    EXPECT_FALSE(copyDir(tmp.filePath(QStringLiteral("none")), dest));
    EXPECT_FALSE(copyDir(root, root + QStringLiteral("/报表"))); // into itself
    EXPECT_FALSE(copyDir(root, tmp.path()));                     // onto itself
    deleteDir(tmp.filePath(QStringLiteral("x")));
    deleteDir(dest);
    deleteDir(root);
}

TEST(CopyDir, LinksAreCopiedAsLinks)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/f.txt"), "f");
    const QString outside = tmp.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/big.txt"), "big");
    ASSERT_TRUE(QFile::link(outside, src + QStringLiteral("/link")));
    ASSERT_TRUE(copyDir(src, tmp.filePath(QStringLiteral("copy"))));
    const QFileInfo copied(tmp.filePath(QStringLiteral("copy/link")));
    EXPECT_TRUE(copied.isSymLink());
    EXPECT_EQ(copied.symLinkTarget(), outside);
}

TEST(MoveDir, MovesOrKeepsTheSource)
{
    QTemporaryDir tmp;
    const QString root = makeTree(tmp);
    const QString blocker = tmp.filePath(QStringLiteral("file"));
    writeFile(blocker, "not a folder");
    // The copy cannot be made below a file: False, and the source is untouched.
    EXPECT_FALSE(moveDir(root, blocker + QStringLiteral("/sub")));
    EXPECT_EQ(readFile(root + QStringLiteral("/报表/深/c.txt")), "c");

    const QString target = tmp.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    ASSERT_TRUE(moveDir(root, target));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(readFile(target + QStringLiteral("/工作/报表/深/c.txt")), "c");
    deleteDir(target);
}

TEST(CopyDir, NeverReplacesPipesDevicesOrLinks)
{
    for (const char node : {'p', 'c'}) {
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("数据.txt"));
        writeFile(file, "data");
        const QString src = tmp.filePath(QStringLiteral("src"));
        writeFile(src + QStringLiteral("/数据.txt"), "data");
        const QString dest = tmp.filePath(QStringLiteral("dest"));
        QDir().mkpath(dest + QStringLiteral("/src"));
        // The node as the destination itself, as the place of the file inside a destination folder,
        // and in the place of a file of a copied folder.
        const QString places[] = {tmp.filePath(QStringLiteral("node")), dest + QStringLiteral("/数据.txt"),
                                  dest + QStringLiteral("/src/数据.txt")};
        bool made = true;
        for (const QString& place : places)
            made = makeNode(place, node) && made;
        if (!made) {
            ASSERT_EQ(node, 'c') << "cannot make a named pipe"; // a device node needs the privilege
            continue;
        }
        EXPECT_FALSE(copyDir(file, places[0]));
        EXPECT_FALSE(moveDir(file, places[0]));
        EXPECT_FALSE(copyDir(file, dest));
        EXPECT_FALSE(moveDir(file, dest));
        EXPECT_FALSE(copyDir(src, dest));
        EXPECT_FALSE(moveDir(src, dest));
        for (const QString& place : places)
            EXPECT_EQ(kindAt(place), node) << place.toStdString();
        EXPECT_EQ(readFile(file), "data");
        EXPECT_EQ(readFile(src + QStringLiteral("/数据.txt")), "data");
    }

    // A link is not removed to make room, neither for a folder nor for a file.
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/a.txt"), "a");
    const QString outside = tmp.filePath(QStringLiteral("outside.txt"));
    writeFile(outside, "outside");
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    ASSERT_TRUE(QFile::link(outside, dest + QStringLiteral("/src")));
    EXPECT_FALSE(copyDir(src, dest));
    EXPECT_EQ(kindAt(dest + QStringLiteral("/src")), 'l');
    EXPECT_FALSE(copyDir(src + QStringLiteral("/a.txt"), dest + QStringLiteral("/src")));
    EXPECT_EQ(kindAt(dest + QStringLiteral("/src")), 'l');
    EXPECT_EQ(readFile(outside), "outside");

    // A regular file is replaced by a file copied over it.
    const QString old = tmp.filePath(QStringLiteral("old.txt"));
    writeFile(old, "old");
    EXPECT_TRUE(copyDir(src + QStringLiteral("/a.txt"), old));
    EXPECT_EQ(readFile(old), "a");
}

TEST(MoveDir, SucceedsOnlyWhenTheSourceIsGone)
{
    QTemporaryDir tmp;
    // A file is moved: the copy is made and the source removed.
    const QString file = tmp.filePath(QStringLiteral("单.txt"));
    writeFile(file, "one");
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    EXPECT_TRUE(moveDir(file, dest));
    EXPECT_EQ(kindAt(file), '-');
    EXPECT_EQ(readFile(dest + QStringLiteral("/单.txt")), "one");

    // A pipe is neither copied nor moved, and stays where it is.
    const QString pipe = tmp.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(makeNode(pipe, 'p'));
    EXPECT_FALSE(copyDir(pipe, dest));
    EXPECT_FALSE(moveDir(pipe, dest));
    EXPECT_EQ(kindAt(pipe), 'p');
    EXPECT_EQ(kindAt(dest + QStringLiteral("/pipe")), '-');
}

TEST(GetDirectoryInfo, OneLevelAndDepthFirst)
{
    QTemporaryDir tmp;
    const QString root = makeTree(tmp);
    const std::string r = root.toStdString();
    const std::set<std::string> top{r + "/a.txt", r + "/报表/", r + "/ro/"};
    EXPECT_EQ(asSet(listing(root, 0)), top);
    EXPECT_EQ(asSet(listing(root + QStringLiteral("/"), 1)), top); // trailing separator ignored

    const std::vector<std::string> all = listing(root, 2);
    EXPECT_EQ(asSet(all), (std::set<std::string>{r + "/a.txt", r + "/报表/", r + "/报表/b.txt", r + "/报表/深/",
                                                 r + "/报表/深/c.txt", r + "/ro/", r + "/ro/locked.txt"}));
    // Each folder's whole contents follow its own line directly.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].back() != '/')
            continue;
        const auto inside = [&](const std::string& s) { return s.size() > all[i].size() && s.starts_with(all[i]); };
        const auto count = static_cast<size_t>(std::count_if(all.begin(), all.end(), inside));
        for (size_t k = 1; k <= count; ++k)
            EXPECT_TRUE(inside(all[i + k])) << all[i] << " then " << all[i + k];
    }
    EXPECT_TRUE(listing(tmp.filePath(QStringLiteral("none")), 2).empty());
    deleteDir(root);
}
