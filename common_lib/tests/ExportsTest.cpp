/*
 * Checks the library's binary interface. The exported names are read from each built shared
 * object's 64-bit ELF dynamic symbol table and must equal the expected sets exactly. The version
 * strings and shared-object name must appear in the library file. Counted strings are checked for
 * their layout in memory: a 32-bit length just before the text, a reference count before that, a
 * terminating NUL after it, and -1 as the count of a never-released constant. Further tests cover
 * how results replace and release the variable's old value, that the input length comes from the
 * count, and how lists behave at their edges.
 */
#include "RavlTestSupport.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

using ravltest::Str;

namespace {

std::string readAll(const char* path)
{
    // A missing file reads as an empty string, so exportedNames then returns an empty set.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the symbols a shared object defines in its dynamic symbol table.
std::set<std::string> exportedNames(const char* path)
{
    // Only the 64-bit ELF layout is read. Each section header is visited, and only dynamic symbol
    // sections are used.
    const std::string f = readAll(path);
    std::set<std::string> names;
    if (f.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, f.data(), sizeof eh);
    for (int i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh, strSh;
        std::memcpy(&sh, f.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
        if (sh.sh_type != SHT_DYNSYM)
            continue;
        // sh_link is the index of the string table that holds this section's symbol names.
        std::memcpy(&strSh, f.data() + eh.e_shoff + sh.sh_link * eh.e_shentsize, sizeof strSh);
        for (size_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, f.data() + sh.sh_offset + k * sizeof sym, sizeof sym);
            // Undefined symbols are imports rather than definitions, and a name offset of 0 is the
            // unnamed null symbol.
            if (sym.st_shndx != SHN_UNDEF && sym.st_name != 0)
                names.insert(f.data() + strSh.sh_offset + sym.st_name);
        }
    }
    return names;
}

// The reference count is the 32-bit value two slots before the text; the length is the slot just
// before it.
int32_t refCount(const char* s) { return reinterpret_cast<const int32_t*>(s)[-2]; }

} // namespace

TEST(Exports, TheLibraryExportsExactlyItsTwentySixNames)
{
    const std::set<std::string> expected{
        "GetOrgReptCheckCode", "VerifyOrgReptCode", "GetIDCardNoCheckCode", "VerifyAccountInfo", "VerifyAddress",
        "DeleteDir", "CopyDir", "MoveDir", "GetDirectoryInfo", "GetFileCreateTime", "GetFileSize",
        "GetEXEVersionInfo", "CompactAndRepairAccessDB", "ParseURL", "ChangeFontColor", "GetPossibleSubStr",
        "GetPossibleSearchKeySql", "GetCommaParsedStr", "GetNonHTMLStr", "GeneratePassword", "GetGUID",
        "Base64Encode", "Base64Decode", "Base64EncodeFile", "Base64DecodeFile", "ShowAboutForm"};
    // Guards the literal list itself against a typo or a dropped name.
    ASSERT_EQ(expected.size(), 26u);
    EXPECT_EQ(exportedNames(RAVL_LIBRARY_FILE), expected);
    // The memory manager defines eleven names of its own, for counted strings and lists.
    EXPECT_EQ(exportedNames(RAVL_MEM_FILE),
              (std::set<std::string>{"RavlStrNew", "RavlStrFromCString", "RavlStrLength", "RavlStrAddRef",
                                     "RavlStrRelease", "RavlStrAssign", "RavlListNew", "RavlListAppend",
                                     "RavlListCount", "RavlListItem", "RavlListFree"}));
}

TEST(Exports, TheLibraryCarriesItsVersionStrings)
{
    const std::string file = readAll(RAVL_LIBRARY_FILE);
    for (const char* s : {"FileDescription=Common Functions Library", "ProductName=Common Functions Library",
                          "FileVersion=1.2.1.195", "ProductVersion=1.0.0.0"})
        EXPECT_NE(file.find(s), std::string::npos) << s;
    EXPECT_NE(file.find("libRAVLLib32.so.1"), std::string::npos); // the shared-object name and version
}

TEST(CountedStrings, LayoutAndReferences)
{
    // The embedded NUL counts toward the length of 4, and a NUL is still placed after the four
    // bytes.
    char* s = RavlStrNew("ab\0c", 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(reinterpret_cast<const int32_t*>(s)[-1], 4);
    EXPECT_EQ(refCount(s), 1);
    EXPECT_EQ(s[4], '\0');
    // A zero length gives NULL, and a NULL string has length 0.
    EXPECT_EQ(RavlStrNew("x", 0), nullptr);
    EXPECT_EQ(RavlStrLength(nullptr), 0);

    // A text result releases the variable's old value: the extra reference we hold survives.
    RavlStrAddRef(s);
    // Two references: the one from RavlStrNew and the added one.
    EXPECT_EQ(refCount(s), 2);
    char* variable = s;
    GetGUID(&variable);
    // GetGUID released the variable's old value, dropping the count from 2 to 1.
    EXPECT_EQ(refCount(s), 1);
    EXPECT_EQ(RavlStrLength(variable), 38);
    RavlStrRelease(variable);
    RavlStrRelease(s);

    // A constant is never released, and a result variable may hold one.
    RAVL_CONST_STR(constant, "ab");
    const char* input = constant;
    char* out = const_cast<char*>(constant);
    GetCommaParsedStr(&out, input);
    // "ab" becomes "'A','B'". Replacing the constant in out does not free it; its count stays -1.
    EXPECT_EQ(std::string(out), "'A','B'");
    EXPECT_EQ(refCount(constant), -1);
    RavlStrRelease(out);

    // The result may be stored into the variable that is also the input.
    Str same = Str::gbk("<b>x</b>");
    // The input is the variable's own value, which is also the value to be released, yet the
    // result "x" still comes out.
    GetNonHTMLStr(same.out(), same.get());
    EXPECT_EQ(same.raw(), "x");
}

TEST(CountedStrings, InputLengthComesFromTheCount)
{
    // Only the first three bytes belong to the text; the rest of the buffer must not be read.
    char* s = RavlStrNew("abcdef", 6);
    // With the count lowered to 3, only "abc" is encoded, giving "YWJj".
    reinterpret_cast<int32_t*>(s)[-1] = 3;
    Str r;
    Base64Encode(r.out(), s, Str::bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").get());
    EXPECT_EQ(r.raw(), "YWJj");
    RavlStrRelease(s);
}

TEST(Lists, CountItemAndFree)
{
    RavlList* list = RavlListNew();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(RavlListAppend(list, "item", i % 5), 1);
    EXPECT_EQ(RavlListCount(list), 100);
    EXPECT_EQ(RavlListItem(list, 0), nullptr); // an empty item
    EXPECT_EQ(RavlStrLength(RavlListItem(list, 99)), 4);
    // Indexes outside 0 to count − 1 give NULL, and a NULL list counts as empty.
    EXPECT_EQ(RavlListItem(list, 100), nullptr);
    EXPECT_EQ(RavlListItem(list, -1), nullptr);
    RavlListFree(list);
    RavlListFree(nullptr);
    EXPECT_EQ(RavlListCount(nullptr), 0);
}
