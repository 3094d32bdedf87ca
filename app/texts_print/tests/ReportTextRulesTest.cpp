/*
 * Checks the pure rules behind report text commands by calling them with fixed codes and comparing
 * results. One test covers which commands each reported-state and data-type pair enables. The
 * other covers the proposed Word export name, the ".doc" ending added to a chosen path, and one
 * separator trait.
 */
#include "ReportTextRules.h"

#include <gtest/gtest.h>

TEST(ReportTextRules, CommandsByReportedStateAndDataType)
{
    struct Case {
        const char* reported;
        const char* type;
        bool printReport, edit, exportWord, tip;
    };
    // Rows show reported "1" enabling print report, plus export for D and E only; with "0" or "2",
    // type A enables nothing, while D, E and F enable edit, export and tip.
    const Case cases[] = {
        {"1", "A", true, false, false, false}, {"1", "D", true, false, true, false}, {"1", "E", true, false, true, false},
        {"0", "A", false, false, false, false}, {"0", "D", false, true, true, true},  {"2", "E", false, true, true, true},
        {"0", "F", false, true, true, true},
    };
    for (const Case& c : cases) {
        const TextCommandStates s = textCommandStatesFor(QString::fromLatin1(c.reported), QString::fromLatin1(c.type));
        // Streaming both codes names the failing row in the test output.
        EXPECT_EQ(s.printReport, c.printReport) << c.reported << c.type;
        EXPECT_EQ(s.edit, c.edit) << c.reported << c.type;
        EXPECT_EQ(s.exportWord, c.exportWord) << c.reported << c.type;
        EXPECT_EQ(s.tip, c.tip) << c.reported << c.type;
    }
}

TEST(ReportTextRules, ExportNameAndEnding)
{
    // Only the N traits put a fixed caption before the number and name; M and P give just
    // number_name.
    EXPECT_EQ(exportWordProposal(reportTextTraits(QStringLiteral("N")), QStringLiteral("11"), QStringLiteral("甲")),
              QStringLiteral("财务收支执行情况_11_甲"));
    EXPECT_EQ(exportWordProposal(reportTextTraits(QStringLiteral("M")), QStringLiteral("11"), QStringLiteral("甲")),
              QStringLiteral("11_甲"));
    EXPECT_EQ(exportWordProposal(reportTextTraits(QStringLiteral("P")), QStringLiteral("11"), QStringLiteral("甲")),
              QStringLiteral("11_甲"));
    // Cleaned as a file name: a "/" in the project name is no folder.
    EXPECT_EQ(exportWordProposal(reportTextTraits(QStringLiteral("M")), QStringLiteral("11"), QStringLiteral("甲/乙:丙")),
              QStringLiteral("11_甲／乙：丙"));
    struct Case {
        const char* chosen;
        const char* written;
    };
    // The ending check is case-sensitive, so ".DOC" and ".docx" still get ".doc" appended, while
    // an existing lowercase ".doc" is kept.
    const Case cases[] = {{"/t/a", "/t/a.doc"}, {"/t/a.doc", "/t/a.doc"}, {"/t/a.DOC", "/t/a.DOC.doc"}, {"/t/a.docx", "/t/a.docx.doc"}};
    for (const Case& c : cases)
        EXPECT_EQ(withDocEnding(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written));
    // The P traits use two spaces as the opened-caption separator.
    EXPECT_EQ(reportTextTraits(QStringLiteral("P")).captionOpenedSep, QStringLiteral("  "));
}
