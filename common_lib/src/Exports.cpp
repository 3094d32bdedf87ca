// The 26 exported functions: each converts the counted strings, calls the C++ function and turns
// every failure (an exception included) into its failure value. Nothing else is exported.
#include "AboutForm.h"
#include "Functions.h"
#include "GbkCodec.h"
#include "RAVLLib32.h"

#include <QApplication>
#include <QThread>

namespace {

// An input counted string as bytes; its length comes from the stored count.
std::string_view in(const char* s) { return std::string_view(s ? s : "", static_cast<size_t>(RavlStrLength(s))); }

// Stores a result into the caller's variable, releasing the old value.
void store(char** variable, std::string_view value)
{
    // A null variable is skipped, so callers may pass null for results they do not want.
    if (!variable)
        return;
    // An empty value is stored as a null string, not as an allocated empty one.
    char* s = value.empty() ? nullptr : RavlStrNew(value.data(), static_cast<int32_t>(value.size()));
    RavlStrAssign(variable, s);
}

// Runs f for a text result; any failure stores the empty text.
template <typename F>
void textResult(char** result, F&& f) noexcept
{
    // There are two separate try blocks: a throwing f still stores the empty text, and a failure
    // while storing never leaves this noexcept function.
    std::string value;
    try {
        value = f();
    } catch (...) {
        value.clear();
    }
    try {
        store(result, value);
    } catch (...) {
    }
}

// Returns what f returns, or failure when f throws; each export chooses its own failure value.
template <typename R, typename F>
R guarded(R failure, F&& f) noexcept
{
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

// If an append fails, the partial list is freed and a new list from RavlListNew is returned
// instead.
RavlList* toList(const std::vector<std::string>& items)
{
    RavlList* list = RavlListNew();
    for (const std::string& item : items) {
        if (!RavlListAppend(list, item.data(), static_cast<int32_t>(item.size()))) {
            RavlListFree(list);
            return RavlListNew();
        }
    }
    return list;
}

// Input strings are GBK bytes; they pass through UTF-8 to become the QString the dialog shows.
QString qtext(const char* s)
{
    const std::string utf8 = ravl::gbkToUtf8(in(s));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The library's version strings, kept in a section of their own so that tools can read them
// from the file (readelf -p .ravl_version).
[[gnu::used, gnu::section(".ravl_version")]] const char kVersionInfo[] =
    "FileDescription=Common Functions Library\0"
    "ProductName=Common Functions Library\0"
    "FileVersion=1.2.1.195\0"
    "ProductVersion=1.0.0.0";

} // namespace

extern "C" {

void GetOrgReptCheckCode(char** result, const char* code)
{
    textResult(result, [&] { return ravl::orgReptCheckCode(in(code)); });
}

void VerifyOrgReptCode(const char* code, char** message, int32_t* resultCode)
{
    std::string text;
    // An exception gives -1, the same code as a failed check. The message is stored before the
    // code, and a null resultCode is allowed.
    const int32_t rc = guarded<int32_t>(-1, [&] { return ravl::verifyOrgReptCode(in(code), text); });
    textResult(message, [&] { return text; });
    if (resultCode)
        *resultCode = rc;
}

void GetIDCardNoCheckCode(char** result, const char* first17Digits)
{
    textResult(result, [&] { return ravl::idCardNoCheckCode(in(first17Digits)); });
}

int32_t VerifyAccountInfo(const char* bankInfo, const char* accountNo, char** message)
{
    std::string text;
    // An exception gives 0, the same code as incomplete account data.
    const int32_t rc = guarded<int32_t>(0, [&] { return ravl::verifyAccountInfo(in(bankInfo), in(accountNo), text); });
    textResult(message, [&] { return text; });
    return rc;
}

void VerifyAddress(char** result, const char* address)
{
    textResult(result, [&] { return ravl::verifyAddress(in(address)); });
}

RavlBool DeleteDir(const char* folder)
{
    return guarded(false, [&] { return ravl::deleteDir(in(folder)); });
}

RavlBool CopyDir(const char* sourceFolder, const char* destination)
{
    return guarded(false, [&] { return ravl::copyDir(in(sourceFolder), in(destination)); });
}

RavlBool MoveDir(const char* sourceFolder, const char* destination)
{
    return guarded(false, [&] { return ravl::moveDir(in(sourceFolder), in(destination)); });
}

RavlList* GetDirectoryInfo(const char* folder, int32_t mode)
{
    // On an exception the result is nullptr, not an empty list. Mode 2 lists subfolders
    // recursively; every other mode lists one level.
    return guarded<RavlList*>(nullptr, [&] { return toList(ravl::directoryInfo(in(folder), mode)); });
}

double GetFileCreateTime(const char* fileName)
{
    // The value is the file's last-write time from fileWriteTime, not a creation time; it is 0.0
    // when the file cannot be opened.
    return guarded(0.0, [&] { return ravl::fileWriteTime(in(fileName)); });
}

int32_t GetFileSize(const char* fileName)
{
    // Returns -1 on failure; a size above 4 GiB keeps only its low 32 bits.
    return guarded<int32_t>(-1, [&] { return ravl::fileSize(in(fileName)); });
}

void GetEXEVersionInfo(char** result, const char* fileName, const char* valueName)
{
    textResult(result, [&] { return ravl::exeVersionInfo(in(fileName), in(valueName)); });
}

RavlBool CompactAndRepairAccessDB(const char* source, const char* destination)
{
    // Compacts a SQLite database through compactDatabase, which fails when the destination already
    // exists.
    return guarded(false, [&] { return ravl::compactDatabase(in(source), in(destination)); });
}

void ParseURL(const char* url, char** protocol, char** user, char** password, char** host, char** port,
              char** path)
{
    // The URL is parsed once; on an exception every part stays empty. Each part is then stored on
    // its own, so one failed store does not stop the others.
    ravl::UrlParts parts;
    try {
        parts = ravl::parseUrl(in(url));
    } catch (...) {
        parts = {};
    }
    textResult(protocol, [&] { return parts.protocol; });
    textResult(user, [&] { return parts.user; });
    textResult(password, [&] { return parts.password; });
    textResult(host, [&] { return parts.host; });
    textResult(port, [&] { return parts.port; });
    textResult(path, [&] { return parts.path; });
}

void ChangeFontColor(char** result, const char* source, const char* keys, const char* colour, RavlBool byCharacter)
{
    // Any nonzero byCharacter counts as true.
    textResult(result, [&] { return ravl::changeFontColor(in(source), in(keys), in(colour), byCharacter != 0); });
}

RavlList* GetPossibleSubStr(const char* text, int32_t divisor)
{
    return guarded<RavlList*>(nullptr, [&] { return toList(ravl::possibleSubStrings(in(text), divisor)); });
}

void GetPossibleSearchKeySql(char** result, const char* column, const char* searchKeys)
{
    textResult(result, [&] { return ravl::possibleSearchKeySql(in(column), in(searchKeys)); });
}

void GetCommaParsedStr(char** result, const char* text)
{
    textResult(result, [&] { return ravl::commaParsed(in(text)); });
}

void GetNonHTMLStr(char** result, const char* text)
{
    textResult(result, [&] { return ravl::nonHtml(in(text)); });
}

void GeneratePassword(char** result, int32_t length)
{
    textResult(result, [&] { return ravl::generatePassword(length); });
}

void GetGUID(char** result)
{
    textResult(result, [&] { return ravl::newGuid(); });
}

void Base64Encode(char** result, const char* text, const char* alphabet)
{
    // An alphabet shorter than 64 characters gives nullopt, which is stored as the empty text.
    textResult(result, [&] { return ravl::base64Encode(in(text), in(alphabet)).value_or(std::string()); });
}

void Base64Decode(char** result, const char* text, const char* alphabet)
{
    textResult(result, [&] { return ravl::base64Decode(in(text), in(alphabet)).value_or(std::string()); });
}

void Base64EncodeFile(char** result, const char* fileName, const char* alphabet)
{
    textResult(result, [&] { return ravl::base64EncodeFile(in(fileName), in(alphabet)); });
}

RavlBool Base64DecodeFile(const char* base64Text, const char* fileName, const char* alphabet)
{
    // The file is written only when the text decodes and the name is a valid local path.
    return guarded(false, [&] { return ravl::base64DecodeFile(in(base64Text), in(fileName), in(alphabet)); });
}

RavlBool ShowAboutForm(const char* title, const char* productName, const char* version, const char* build,
                       const char* copyright, const char* telephone, const char* fax, const char* webPage,
                       const char* email, const char* reserved, const char* iconFile)
{
    (void)reserved; // passed by callers, never shown
    return guarded(false, [&] {
        // Widgets may only be made on the thread of a running QApplication, so any other caller
        // gets false and no dialog.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread())
            return false;
        // The icon is a file name: one that does not decode would name another file.
        const std::optional<std::string> icon = ravl::localPath(in(iconFile));
        if (!icon)
            return false;
        // The shown texts are converted from GBK through qtext; the icon name arrives as UTF-8
        // from localPath.
        ravl::TfrmAbout box({qtext(title), qtext(productName), qtext(version), qtext(build), qtext(copyright), qtext(telephone),
                             qtext(fax), qtext(webPage), qtext(email), QString::fromStdString(*icon)});
        // exec blocks until the dialog is closed; true means only that it was shown.
        box.exec();
        return true;
    });
}

} // extern "C"
