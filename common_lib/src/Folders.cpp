// File and folder functions on POSIX calls. Names arrive in GBK and are converted to UTF-8 first.
// Folder operations follow the desktop shell's observable rules without its prompts: read-only
// entries are deleted too, files in the way are replaced, and symbolic links are removed or copied
// as links, never followed. A named pipe, device or socket in the way is never replaced.
#include "Functions.h"
#include "GbkCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ravl {
namespace {

// Closes a descriptor when the scope ends.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The names in a folder, in the order the file system returns them, without "." and "..".
bool readFolder(const std::string& path, std::vector<std::string>& names)
{
    DIR* d = ::opendir(path.empty() ? "/" : path.c_str());
    if (!d)
        return false;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(d);
    return true;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes a file, link or whole folder; true when it is gone.
bool removeEntry(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        // A folder without write or search permission for us is opened up first, as the shell
        // deletes read-only entries without asking.
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
        std::vector<std::string> names;
        readFolder(path, names);
        for (const std::string& n : names)
            removeEntry(path + '/' + n);
        return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The path as written with "." and ".." resolved by their names, as the desktop shell reads a path:
// "a/b/.." is "a", also when b is a link or missing. A relative path is taken from the current
// folder; ".." above the root stays at the root.
std::string normalised(const std::string& path)
{
    std::string whole = path;
    if (!whole.starts_with('/')) {
        char buffer[PATH_MAX];
        if (!::getcwd(buffer, sizeof buffer))
            return {};
        whole = std::string(buffer) + '/' + whole;
    }
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= whole.size()) {
        const size_t slash = std::min(whole.find('/', at), whole.size());
        const std::string part = whole.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += '/' + part;
    return out.empty() ? "/" : out;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The absolute, link-free form of a path whose tail may not exist yet.
std::string canonical(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    const std::string parent = parentOf(path);
    if (parent == path)
        return path;
    const std::string base = canonical(parent);
    return (base == "/" ? "" : base) + '/' + baseName(path);
}

bool makeFolders(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = parentOf(path);
    if (parent != path && !makeFolders(parent))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// What stands at a path, the path itself (a link is not followed).
enum class Kind { Missing, Folder, File, Link, Other };

Kind kindOf(const std::string& path, struct stat& st)
{
    if (::lstat(path.c_str(), &st) != 0)
        return Kind::Missing;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    return S_ISLNK(st.st_mode) ? Kind::Link : Kind::Other;
}

Kind kindOf(const std::string& path)
{
    struct stat st;
    return kindOf(path, st);
}

// Whether a copy of a `source` entry may take the place of what is there: nothing; a folder, into
// which a folder is merged; a regular file, which a file or link replaces; a link, which a link
// replaces (a repeated copy of a tree with links). A named pipe, device or socket is never removed
// to make room, and neither a file nor a link is removed for a folder.
bool mayTake(Kind place, Kind source)
{
    switch (place) {
    case Kind::Missing: return true;
    case Kind::Folder: return source == Kind::Folder;
    case Kind::File: return source == Kind::File || source == Kind::Link;
    case Kind::Link: return source == Kind::Link;
    case Kind::Other: break;
    }
    return false;
}

// A new, unused name in the folder of `target` for a copy made beside it. Short, so that it fits
// wherever the target's own name fits.
std::string besideName(const std::string& target)
{
    static std::atomic<unsigned> counter = 0;
    const std::string folder = parentOf(target);
    for (;;) {
        const std::string name =
            (folder == "/" ? "" : folder) + "/.ravl-copy-" + std::to_string(::getpid()) + '-' + std::to_string(++counter);
        if (!exists(name))
            return name;
    }
}

// Makes an entry under a new name beside `target` with `make`, which creates the name it is given
// and fails with EEXIST when the name is taken meanwhile; the name, or empty when none was made.
template <typename Make>
std::string makeBeside(const std::string& target, Make make)
{
    for (int tries = 0; tries < 100; ++tries) {
        std::string part = besideName(target);
        if (make(part))
            return part;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Puts the whole copy at `part` in the place of `target` (a regular file or link that mayTake()
// allowed, or nothing) in one step; the copy is removed when that fails.
bool replaceWith(const std::string& part, const std::string& target)
{
    if (::rename(part.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(part.c_str());
    return false;
}

// Copies the file's bytes from `in` to `out`; false on the first read or write that fails.
bool copyBytes(int in, int out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

// The copy is written beside the target and takes its place only when whole: a source that cannot
// be read, or a write that fails, leaves what was at the target as it was.
bool copyFile(const std::string& source, const struct stat& st, const std::string& target)
{
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return false;
    int made = -1;
    const std::string part = makeBeside(target, [&](const std::string& name) {
        made = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return made >= 0;
    });
    Fd out(made);
    if (out.fd < 0)
        return false;
    if (!copyBytes(in.fd, out.fd)) {
        ::unlink(part.c_str());
        return false;
    }
    // The copy keeps the permission bits and the last-write time, as a shell copy does.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    ::fchmod(out.fd, st.st_mode & 07777);
    if (::close(std::exchange(out.fd, -1)) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return replaceWith(part, target);
}

// A link holding `to` in the place of `target`, made beside it first.
bool copyLink(const std::string& to, const std::string& target)
{
    const std::string part =
        makeBeside(target, [&](const std::string& name) { return ::symlink(to.c_str(), name.c_str()) == 0; });
    return !part.empty() && replaceWith(part, target);
}

bool copyEntry(const std::string& source, const std::string& target)
{
    struct stat st;
    const Kind kind = kindOf(source, st);
    if (kind == Kind::Missing)
        return false;
    if (kind == Kind::Other)
        return true; // devices, pipes and sockets inside a folder are not copied
    if (!mayTake(kindOf(target), kind))
        return false;
    if (kind == Kind::Link) {
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(source.c_str(), link.data(), link.size());
        if (n < 0)
            return false;
        link.resize(static_cast<size_t>(n));
        return copyLink(link, target);
    }
    if (kind == Kind::Folder) {
        if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        std::vector<std::string> names;
        if (!readFolder(source, names))
            return false;
        bool ok = true;
        for (const std::string& n : names)
            ok = copyEntry(source + '/' + n, target + '/' + n) && ok;
        ::chmod(target.c_str(), (st.st_mode & 07777) | S_IRWXU);
        return ok;
    }
    return copyFile(source, st, target);
}

// The copy of CopyDir on local paths: a folder, file or link at `src`; an existing folder at
// `destination` receives it inside, otherwise the copy takes the destination's place.
bool copyLocal(const std::string& src, std::string target)
{
    const Kind kind = kindOf(src);
    if (src.empty() || target.empty() || kind == Kind::Missing || kind == Kind::Other)
        return false;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        target += '/' + baseName(src);
    // A copy into the source itself would never end; the root holds every destination.
    const std::string canonSrc = canonical(src), canonTarget = canonical(target);
    if (canonSrc == "/" || canonTarget == canonSrc || canonTarget.starts_with(canonSrc + '/'))
        return false;
    if (!mayTake(kindOf(target), kind) || !makeFolders(parentOf(target)))
        return false;
    return copyEntry(src, target);
}

void listFolder(const std::string& gbkPrefix, const std::string& path, bool recursive,
                std::vector<std::string>& out)
{
    std::vector<std::string> names;
    if (!readFolder(path, names))
        return;
    for (const std::string& n : names) {
        const std::string child = path + '/' + n;
        std::string line = gbkPrefix + '/' + utf8ToGbk(n);
        struct stat st;
        const bool isFolder = ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!isFolder) {
            out.push_back(std::move(line));
            continue;
        }
        out.push_back(line + '/');
        if (recursive)
            listFolder(line, child, true, out);
    }
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

} // namespace

std::optional<std::string> localPath(std::string_view gbkName)
{
    if (gbkName.find('\0') != std::string_view::npos)
        return std::nullopt;
    return gbkToUtf8Exact(gbkName);
}

int openRegularFile(std::string_view gbkName, struct stat& st)
{
    const std::optional<std::string> path = localPath(gbkName);
    return path ? openRegularLocalFile(*path, st) : -1;
}

int openRegularLocalFile(const std::string& path, struct stat& st)
{
    // Opened without blocking, so that a named pipe without a writer cannot hold the call.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool deleteDir(std::string_view folder)
{
    const std::optional<std::string> local = localPath(folder);
    if (!local)
        return false;
    if (local->empty())
        return true;
    // The folder named is the one the name comes to as written: "a/b/.." names a, never b.
    const std::string path = normalised(*local);
    struct stat st;
    if (path.empty())
        return false;
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (S_ISLNK(st.st_mode)) // a link to a folder is removed, not followed
        return ::unlink(path.c_str()) == 0 || !exists(path);
    if (!S_ISDIR(st.st_mode))
        return true; // no folder of that name
    if (canonical(path) == "/")
        return false; // the root of the file system is never emptied
    removeEntry(path);
    return !exists(path);
}

namespace {

// A source or destination of CopyDir and MoveDir, read as DeleteDir reads its folder: "." and ".."
// by their names ("a/b/.." is a, also when b is a link), so that a copy or move acts on the folder
// named and never beside or outside it. Empty when the name is empty or cannot be read.
std::string folderNamed(std::string_view name)
{
    const std::optional<std::string> local = localPath(name);
    return local && !local->empty() ? normalised(*local) : std::string();
}

} // namespace

bool copyDir(std::string_view source, std::string_view destination)
{
    return copyLocal(folderNamed(source), folderNamed(destination));
}

// A move is done only when the source is gone: a folder with its contents, or the file or link.
bool moveDir(std::string_view source, std::string_view destination)
{
    const std::string src = folderNamed(source);
    if (!copyLocal(src, folderNamed(destination)))
        return false;
    removeEntry(src);
    return !exists(src);
}

std::vector<std::string> directoryInfo(std::string_view folder, int32_t mode)
{
    std::string name(folder);
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    std::vector<std::string> out;
    if (const std::optional<std::string> path = localPath(name))
        listFolder(name, *path, mode == 2, out);
    return out;
}

double fileWriteTime(std::string_view fileName)
{
    struct stat st;
    const int fd = openRegularFile(fileName, st);
    if (fd < 0)
        return 0;
    ::close(fd);
    struct tm local {};
    const time_t seconds = st.st_mtim.tv_sec;
    if (!::localtime_r(&seconds, &local))
        return 0;
    const long days = daysFromCivil(local.tm_year + 1900L, static_cast<unsigned>(local.tm_mon + 1),
                                    static_cast<unsigned>(local.tm_mday)) -
                      daysFromCivil(1899, 12, 30);
    const double milliseconds = static_cast<double>(st.st_mtim.tv_nsec / 1000000);
    const double dayFraction =
        ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + milliseconds / 1000.0) / 86400.0;
    return static_cast<double>(days) + dayFraction;
}

int32_t fileSize(std::string_view fileName)
{
    struct stat st;
    const int fd = openRegularFile(fileName, st);
    if (fd < 0)
        return -1;
    ::close(fd);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu));
}

} // namespace ravl
