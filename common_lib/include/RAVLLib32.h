/*
 * RAVLLib32 — the common functions library ("Common Functions Library", file version 1.2.1.195,
 * product version 1.0.0.0).
 *
 * This is the one public header of the library. It declares the shared string and list manager
 * (libRAVLMem.so, linked by the library and by every caller) and the 26 exported functions of
 * libRAVLLib32.so. Both libraries are plain C; C and C++ callers use this header alone.
 *
 * Binary interface
 * ----------------
 * Counted strings. Every text crossing the interface is a counted string: a pointer to the first
 * byte of a NUL-terminated byte sequence in code page 936 (GBK). Immediately in front of the first
 * byte sit two 32-bit signed integers:
 *     offset -8  reference count (-1 marks a constant string that is never released)
 *     offset -4  length in bytes, without the terminating NUL
 * The null pointer is the empty text. The library takes an input's length from the stored count,
 * never by scanning for the NUL, so a text may hold NUL bytes (Base64Decode may return such bytes).
 * Callers create strings with RavlStrNew / RavlStrFromCString, or as constants with
 * RAVL_CONST_STR. Input texts are borrowed for the duration of the call.
 *
 * Text results. A function returning text takes as its first parameter a `char **` pointing at the
 * caller's string variable, followed by the declared parameters in order, and returns nothing
 * else. The function releases the variable's old value and stores a new string (NULL for the empty
 * text). Text out-parameters follow the same rule. The variable must hold a counted string or NULL
 * when the call is made; the caller releases the final value with RavlStrRelease.
 * Integer out-parameters (`int32_t *`) are written directly.
 *
 * Other types. Booleans are one byte (RavlBool, 0 = false, anything else = true); integers are
 * 32-bit signed; date-times are `double` day numbers (days since 30 December 1899 00:00, the
 * fraction being the time of day); lists are opaque RavlList pointers owned by the caller, read
 * with RavlListCount / RavlListItem and freed with RavlListFree.
 *
 * Failures. No exception or error leaves the library: every failure ends in the function's failure
 * value (False, 0, -1, the empty text or an empty list). No function shows a message.
 *
 * File names arrive in GBK and are converted to UTF-8 before any file call; paths use "/".
 * All functions may be called from any thread except ShowAboutForm, which needs the thread of the
 * host's QApplication.
 */
#ifndef RAVLLIB32_H
#define RAVLLIB32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RAVL_BUILDING_LIBRARY)
#define RAVL_API __attribute__((visibility("default")))
#else
#define RAVL_API
#endif

typedef uint8_t RavlBool;

/* Opaque list of counted strings, created by the library, owned and freed by the caller. */
typedef struct RavlList RavlList;

/* ---- Shared string and list manager (libRAVLMem.so) ------------------------------------------ */

/* A new string holding a copy of `length` bytes (reference count 1). NULL for length <= 0, and
 * NULL when memory runs out. */
char *RavlStrNew(const char *bytes, int32_t length);
/* A new string from a NUL-terminated byte sequence (GBK). NULL for NULL or "". */
char *RavlStrFromCString(const char *text);
/* Byte length of a counted string; 0 for NULL. */
int32_t RavlStrLength(const char *s);
/* Adds a reference; constants and NULL are left alone. Returns s. */
char *RavlStrAddRef(char *s);
/* Drops a reference and frees the string at zero; constants and NULL are left alone. */
void RavlStrRelease(char *s);
/* Releases *variable and stores value (whose reference passes to the variable). */
void RavlStrAssign(char **variable, char *value);

/* A new, empty list. NULL when memory runs out. */
RavlList *RavlListNew(void);
/* Appends a copy of `length` bytes as a new item; 0 when memory runs out, else 1. */
int32_t RavlListAppend(RavlList *list, const char *bytes, int32_t length);
/* Number of items; 0 for NULL. */
int32_t RavlListCount(const RavlList *list);
/* Item `index` (0-based) as a counted string borrowed from the list (valid until the list is
 * freed; take a reference with RavlStrAddRef to keep it longer). NULL for an empty item or an
 * index out of range. */
const char *RavlListItem(const RavlList *list, int32_t index);
/* Frees the list and releases its items. NULL is allowed. */
void RavlListFree(RavlList *list);

/* Defines `name`, a constant counted string (reference count -1) holding a string literal. */
#define RAVL_CONST_STR(name, literal)                                                              \
    static const struct {                                                                          \
        int32_t refCount;                                                                          \
        int32_t length;                                                                            \
        char text[sizeof(literal)];                                                                \
    } name##_storage = {-1, (int32_t)(sizeof(literal) - 1), literal};                              \
    static const char *const name = name##_storage.text

/* ---- The 26 exports of libRAVLLib32.so -------------------------------------------------------- */

/* Check characters, account and address checks. */

/* Check character of an 8-character organisation code (GB 11714): "0"-"9" or "X"; empty text when
 * the trimmed code is not 8 characters long. */
RAVL_API void GetOrgReptCheckCode(char **result, const char *code);
/* Verifies a 9-character (XXXXXXXXC) or 10-character (XXXXXXXX-C) organisation code. Result codes:
 * 1 passed, -1 wrong check character, -2 empty, -3 lower-case letters, -4 invalid length. */
RAVL_API void VerifyOrgReptCode(const char *code, char **message, int32_t *resultCode);
/* Check character of a citizen identity number from its first 17 digits (GB 11643). */
RAVL_API void GetIDCardNoCheckCode(char **result, const char *first17Digits);
/* Checks a bank name and account number. 0 incomplete input, 1 passed, otherwise the sum of
 * 2 (no bank), 4 (工商银行 account shorter than 19), 8 (no province), 16 (no city). */
RAVL_API int32_t VerifyAccountInfo(const char *bankInfo, const char *accountNo, char **message);
/* Checks that an address names a province and a city: the error message, or empty when valid. */
RAVL_API void VerifyAddress(char **result, const char *address);

/* File and folder functions. A folder name is read as written, "." and ".." by their names:
 * "a/b/.." names a, also when b is a symbolic link. */

/* Deletes a folder with all its contents, without prompts (read-only entries included; symbolic
 * links are removed, never followed). True when the folder no longer exists afterwards; True at
 * once for a folder that does not exist. */
RAVL_API RavlBool DeleteDir(const char *folder);
/* Copies a folder: a destination that does not exist becomes the copy, an existing folder receives
 * the source folder inside it; files in the way are replaced, symbolic links are copied as links.
 * False when any part of the copy fails, or the destination lies inside the source (the root of the
 * file system holds every destination). */
RAVL_API RavlBool CopyDir(const char *sourceFolder, const char *destination);
/* CopyDir, then DeleteDir of the source when the copy succeeded. True when both succeeded. */
RAVL_API RavlBool MoveDir(const char *sourceFolder, const char *destination);
/* Lists a folder: files as folder + "/" + name, subfolders as folder + "/" + name + "/", in the
 * order the file system returns them (one trailing "/" of the folder name is ignored). Mode 2 lists
 * each subfolder's contents right after its own line (depth first); symbolic links are listed as
 * files and never entered. Empty list when the folder is missing or unreadable. */
RAVL_API RavlList *GetDirectoryInfo(const char *folder, int32_t mode);
/* Last-write time of a file in local time, as a day number; 0 when it cannot be opened. */
RAVL_API double GetFileCreateTime(const char *fileName);
/* Size of a file in bytes (low 32 bits, signed); -1 when the file cannot be opened. */
RAVL_API int32_t GetFileSize(const char *fileName);
/* One string of a Windows executable's version resource, from the block "080403a8" only
 * (for example valueName "FileVersion"); empty for any other file or a missing value. */
RAVL_API void GetEXEVersionInfo(char **result, const char *fileName, const char *valueName);
/* Compacts the database `source` into the new file `destination` (SQLite VACUUM INTO). False when
 * the source is missing or not a database, or the destination exists or cannot be written. */
RAVL_API RavlBool CompactAndRepairAccessDB(const char *source, const char *destination);

/* Text helpers. */

/* Splits a URL; all six outputs are written on every call (empty when a part is absent). */
RAVL_API void ParseURL(const char *url, char **protocol, char **user, char **password, char **host,
                       char **port, char **path);
/* Wraps matches in <b><font color="colour">…</font></b>: every case-insensitive occurrence of the
 * whole keys (byCharacter false), or each character equal to one of the keys' characters. */
RAVL_API void ChangeFontColor(char **result, const char *source, const char *keys, const char *colour,
                              RavlBool byCharacter);
/* All runs of (characters div divisor) consecutive characters; divisor 1: the whole text. A
 * divisor of 0 or less gives an empty list. */
RAVL_API RavlList *GetPossibleSubStr(const char *text, int32_t divisor);
/* SQL LIKE conditions on `column`, one per blank-separated key, joined by " And ". Single quotes
 * in the keys are doubled; the pattern wildcards stay as typed. */
RAVL_API void GetPossibleSearchKeySql(char **result, const char *column, const char *searchKeys);
/* The upper-cased text's bytes as quoted, comma-separated items: ab gives 'A','B'. */
RAVL_API void GetCommaParsedStr(char **result, const char *text);
/* The text without its HTML tags. */
RAVL_API void GetNonHTMLStr(char **result, const char *text);
/* `length` random characters from "123456789123456789ABCDEFGHIJKLMNPQRSTUVWXYZ" (no 0, no O),
 * drawn from the system's random source; empty for length <= 0. */
RAVL_API void GeneratePassword(char **result, int32_t length);
/* A new random (version 4) GUID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case. */
RAVL_API void GetGUID(char **result);
/* Base64 with a caller-supplied alphabet (its first 64 bytes give the values 0-63; "=" pads).
 * An alphabet shorter than 64 bytes gives the empty text. */
RAVL_API void Base64Encode(char **result, const char *text, const char *alphabet);
/* Decodes whole groups of four characters, skipping CR and LF; "=" and characters outside the
 * alphabet are padding. An alphabet shorter than 64 bytes gives the empty text. */
RAVL_API void Base64Decode(char **result, const char *text, const char *alphabet);
/* Base64 of a whole file; empty when the file cannot be read. */
RAVL_API void Base64EncodeFile(char **result, const char *fileName, const char *alphabet);
/* Decodes `base64Text` into the file (created or overwritten). False when the alphabet is shorter
 * than 64 bytes or the file cannot be written. */
RAVL_API RavlBool Base64DecodeFile(const char *base64Text, const char *fileName, const char *alphabet);

/* About box. */

/* Shows the library's modal About box (caption "关于" + title) with the caller's texts and the
 * picture file `iconFile`. The tenth text is not shown. False when the host has no QApplication
 * (or the call is not made on its thread) or the box cannot be shown. */
RAVL_API RavlBool ShowAboutForm(const char *title, const char *productName, const char *version,
                                const char *build, const char *copyright, const char *telephone,
                                const char *fax, const char *webPage, const char *email,
                                const char *reserved, const char *iconFile);

#ifdef __cplusplus
}
#endif

#endif /* RAVLLIB32_H */
