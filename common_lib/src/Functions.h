#pragma once
// The library's functions in plain C++ on GBK byte strings. The exported C functions
// (Exports.cpp) are thin wrappers that convert the counted strings and catch every error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace ravl {

// Check characters, account and address checks.
std::string orgReptCheckCode(std::string_view code);
int32_t verifyOrgReptCode(std::string_view code, std::string& message);
std::string idCardNoCheckCode(std::string_view first17);
int32_t verifyAccountInfo(std::string_view bankInfo, std::string_view accountNo, std::string& message);
std::string verifyAddress(std::string_view address);

// File and folder functions; names are GBK.
bool deleteDir(std::string_view folder);
bool copyDir(std::string_view source, std::string_view destination);
bool moveDir(std::string_view source, std::string_view destination);
std::vector<std::string> directoryInfo(std::string_view folder, int32_t mode);
double fileWriteTime(std::string_view fileName);
int32_t fileSize(std::string_view fileName);
std::string exeVersionInfo(std::string_view fileName, std::string_view valueName);
bool compactDatabase(std::string_view source, std::string_view destination);

// Text helpers.
struct UrlParts {
    std::string protocol, user, password, host, port, path;
};
UrlParts parseUrl(std::string_view url);
std::string changeFontColor(std::string_view source, std::string_view keys, std::string_view colour,
                            bool byCharacter);
std::vector<std::string> possibleSubStrings(std::string_view text, int32_t divisor);
std::string possibleSearchKeySql(std::string_view column, std::string_view keys);
std::string commaParsed(std::string_view text);
std::string nonHtml(std::string_view text);
std::string generatePassword(int32_t length);
std::string newGuid();

// Base64 with a caller's alphabet; nullopt when the alphabet is shorter than 64 bytes.
std::optional<std::string> base64Encode(std::string_view data, std::string_view alphabet);
std::optional<std::string> base64Decode(std::string_view text, std::string_view alphabet);
std::string base64EncodeFile(std::string_view fileName, std::string_view alphabet);
bool base64DecodeFile(std::string_view text, std::string_view fileName, std::string_view alphabet);

// A GBK file name as the UTF-8 path the file calls take; nullopt for a name holding a null byte or
// bytes that are not GBK, which no file call could take as they are (they would name a shorter path
// or another file than the caller meant).
std::optional<std::string> localPath(std::string_view gbkName);

// An open descriptor of a regular file, read-only; -1 for anything else. A named pipe or device is
// refused without blocking.
int openRegularFile(std::string_view gbkName, struct stat& st);
// The same for a path already in the local (UTF-8) form.
int openRegularLocalFile(const std::string& path, struct stat& st);

} // namespace ravl
