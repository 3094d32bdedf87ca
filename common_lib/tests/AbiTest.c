/* The library's interface seen from C: this program includes the public header and nothing of the
 * library's own code, calls each of the 26 exports and releases every result through the shared
 * manager (LeakSanitizer checks that nothing is left behind in the sanitized build). The argument
 * is a work folder that is created and removed again. Exit code 0 means every check passed. */
#include "RAVLLib32.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* Counts failed checks; every CHECK adds to it and the exit code depends on it. */
static int failures = 0;

/* A failed check is reported with its file, line and condition text, and the program goes on, so
   one run reports every failure. The do-while(0) wrapper lets the macro stand as a single
   statement, for example after an if. */
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);               \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

/* True when the counted string s holds exactly the NUL-terminated text `expected`. */
static int equals(const char *s, const char *expected)
{
    /* The length comes from the string's count, so embedded NUL bytes are compared too. A NULL s
       has length 0, as ExportsTest checks, and then memcmp is skipped. */
    const int32_t n = RavlStrLength(s);
    return n == (int32_t)strlen(expected) && (n == 0 || memcmp(s, expected, (size_t)n) == 0);
}

static char *str(const char *text) { return RavlStrFromCString(text); }

static char *joined(const char *a, const char *b)
{
    /* The path is formatted into one fixed 4096-byte buffer that every call reuses, so longer text
       is cut short. */
    static char buffer[4096];
    snprintf(buffer, sizeof buffer, "%s%s", a, b);
    return str(buffer);
}

static void writeFile(const char *path, const char *content)
{
    FILE *f = fopen(path, "wb");
    if (f) {
        fputs(content, f);
        fclose(f);
    }
}

int main(int argc, char **argv)
{
    /* Without an argument the work folder is "abi_work", relative to the current directory. */
    const char *work = argc > 1 ? argv[1] : "abi_work";
    /* A constant string. ExportsTest shows constants are never released, which is why alphabet is
       left out of the owned list at the end. */
    RAVL_CONST_STR(alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    char *result = NULL, *message = NULL;
    int32_t code = 0;

    /* Check characters, account and address checks (GBK: 北京市 = B1 B1 BE A9 CA D0). */
    char *org = str("D2143569");
    /* Each text export stores into result and releases the value it held before, as ExportsTest
       checks. So result is reused throughout and released once at the end. For D2143569,
       ChecksTest gives a sum of 199 with remainder 1, hence check character X. */
    GetOrgReptCheckCode(&result, org);
    CHECK(equals(result, "X"));
    char *orgFull = str("D2143569-X");
    /* The hyphenated nine-part form is accepted. Code 1 means the check passed, and message holds
       a non-empty confirmation. */
    VerifyOrgReptCode(orgFull, &message, &code);
    CHECK(code == 1 && RavlStrLength(message) > 0);
    char *id = str("11010519491231002");
    GetIDCardNoCheckCode(&result, id);
    CHECK(equals(result, "X"));
    char *bank = str("\xD6\xD0\xB9\xFA\xB9\xA4\xC9\xCC\xD2\xF8\xD0\xD0\xB1\xB1\xBE\xA9\xCA\xD0\xBA\xA3\xB5\xED\xC7\xF8"
                     "\xD6\xA7\xD0\xD0"); /* 中国工商银行北京市海淀区支行 */
    char *account = str("1234567890123456789");
    /* Nineteen digits is the shortest account accepted for this bank; ChecksTest shows eighteen
       digits gives result 4. */
    CHECK(VerifyAccountInfo(bank, account, &message) == 1);
    char *address = str("\xB1\xB1\xBE\xA9\xCA\xD0"); /* 北京市 */
    /* The result is an empty message when the address passes. ChecksTest shows that 北京市 alone
       lacks a city-level part, so a non-empty message comes back. */
    VerifyAddress(&result, address);
    CHECK(RavlStrLength(result) > 0);

    /* File and folder functions on a small tree. */
    mkdir(work, 0700);
    char *src = joined(work, "/src");
    mkdir(src, 0700);
    char buffer[4096];
    snprintf(buffer, sizeof buffer, "%s/src/a.txt", work);
    writeFile(buffer, "hello");
    char *file = str(buffer);
    /* The file holds the five bytes of "hello". */
    CHECK(GetFileSize(file) == 5);
    CHECK(GetFileCreateTime(file) > 40000.0);
    char *copy = joined(work, "/copy");
    /* CopyDir and MoveDir report success as non-zero. After the move, the copy folder is gone and
       its content sits under moved. */
    CHECK(CopyDir(src, copy) != 0);
    char *moved = joined(work, "/moved");
    CHECK(MoveDir(copy, moved) != 0);
    RavlList *list = GetDirectoryInfo(moved, 2);
    /* The moved tree holds one file, so the list has one item: that file's full path under moved. */
    CHECK(RavlListCount(list) == 1);
    snprintf(buffer, sizeof buffer, "%s/moved/a.txt", work);
    CHECK(equals(RavlListItem(list, 0), buffer));
    RavlListFree(list);
    char *valueName = str("FileVersion");
    GetEXEVersionInfo(&result, file, valueName);
    /* A plain text file has no version resource, so the result is left NULL. */
    CHECK(result == NULL);
    char *db = joined(work, "/db.mdb");
    CHECK(CompactAndRepairAccessDB(file, db) == 0); /* not a database */
    char *decoded = joined(work, "/decoded.bin");
    char *encodedText = str("aGVsbG8=");
    /* Decoding writes the five bytes of "hello" to decoded.bin. Encoding that file again must give
       back the same text, a round trip through files. */
    CHECK(Base64DecodeFile(encodedText, decoded, alphabet) != 0);
    Base64EncodeFile(&result, decoded, alphabet);
    CHECK(equals(result, "aGVsbG8="));
    /* The subfolders are deleted first and the work folder last; decoded.bin still lies inside it
       at that point. */
    CHECK(DeleteDir(moved) != 0);
    CHECK(DeleteDir(src) != 0);
    char *workName = str(work);
    CHECK(DeleteDir(workName) != 0);

    /* Text helpers. */
    char *url = str("ftp://user:pw@host:21/p");
    char *protocol = NULL, *user = NULL, *password = NULL, *host = NULL, *port = NULL, *path = NULL;
    ParseURL(url, &protocol, &user, &password, &host, &port, &path);
    CHECK(equals(protocol, "ftp") && equals(user, "user") && equals(password, "pw") && equals(host, "host") &&
          equals(port, "21") && equals(path, "/p"));
    char *source = str("AbcABC"), *keys = str("abc"), *colour = str("red");
    /* The expected text shows two things: the keyword matches "Abc" and "ABC" without regard to
       case, and each match is replaced by the keyword as given, wrapped in bold and font tags. */
    ChangeFontColor(&result, source, keys, colour, 0);
    CHECK(equals(result, "<b><font color=\"red\">abc</font></b><b><font color=\"red\">abc</font></b>"));
    list = GetPossibleSubStr(source, 2);
    CHECK(RavlListCount(list) == 4 && equals(RavlListItem(list, 3), "ABC"));
    RavlListFree(list);
    char *column = str("c"), *searchKeys = str("a'b");
    GetPossibleSearchKeySql(&result, column, searchKeys);
    /* The apostrophe in the keyword is doubled so it stays inside the quoted pattern. */
    CHECK(equals(result, "c like '%a''b%'"));
    GetCommaParsedStr(&result, keys);
    /* Each character becomes an upper-case quoted item, and the items are joined with commas. */
    CHECK(equals(result, "'A','B','C'"));
    char *html = str("<i>x</i>");
    GetNonHTMLStr(&result, html);
    CHECK(equals(result, "x"));
    GeneratePassword(&result, 12);
    CHECK(RavlStrLength(result) == 12);
    GetGUID(&result);
    /* Thirty-eight characters beginning with a brace: the braced GUID form. */
    CHECK(RavlStrLength(result) == 38 && result[0] == '{');
    Base64Encode(&result, keys, alphabet);
    CHECK(equals(result, "YWJj"));
    /* The extra reference keeps the encoded text alive while Base64Decode releases result's old
       value, which is that same string. */
    char *encoded = RavlStrAddRef(result);
    Base64Decode(&result, encoded, alphabet);
    CHECK(equals(result, "abc"));
    RavlStrRelease(encoded);

    /* No QApplication in this program: the About box refuses. */
    CHECK(ShowAboutForm(keys, keys, keys, keys, keys, keys, keys, keys, keys, keys, NULL) == 0);

    /* Every string this program created or received, released exactly once. list was already freed
       with RavlListFree after each use. */
    char *owned[] = {result, message, org, orgFull, id, bank, account, address, src, file, copy, moved,
                     valueName, db, decoded, encodedText, workName, url, protocol, user, password, host,
                     port, path, source, keys, colour, column, searchKeys, html};
    for (size_t i = 0; i < sizeof owned / sizeof owned[0]; ++i)
        RavlStrRelease(owned[i]);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
