/*
 * Checks that canonicalRelativePath turns backslash paths into one fixed spelling with forward
 * slashes and a set letter case per path, so inputs that differ only in case give the same result,
 * and that programPath puts gsExePath in front of that spelling.
 */
#include "ProgramFolder.h"
#include "PublicVar.h"

#include <gtest/gtest.h>

TEST(ProgramFolder, OneCanonicalSpellingPerPath)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Cell\\title.cll", "cell/title.cll"},
        {"cell\\Input\\BNE.cll", "cell/Input/bne.cll"},
        {"CELL\\print\\BMF.CLL", "cell/Print/bmf.cll"},
        {"IMAGE\\bg.BMP", "Image/bg.bmp"},
        {"INITDATA\\VANTRELdb.mdb", "InitData/VANTRELdb.mdb"},
        {"UserData\\2013验收\\DOC\\N\\N_2013AB12345.doc", "UserData/2013验收/DOC/N/N_2013AB12345.DOC"},
        {"InitData\\N.DOC", "InitData/N.DOC"},
        {"Help\\HELP.DOC", "Help/help.doc"},
        {"temp\\", "Temp/"},
        {"setup.ini", "Setup.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalRelativePath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // programPath reads the global gsExePath, which is set here with a trailing slash and cleared
    // at the end so later tests do not see it.
    gsExePath = QStringLiteral("/opt/app/");
    EXPECT_EQ(programPath(QStringLiteral("Temp\\")), QStringLiteral("/opt/app/Temp/"));
    gsExePath.clear();
}
