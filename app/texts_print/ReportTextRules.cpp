/*
 * Maps a module code to its fixed traits and derives the workspace rules that need no window:
 * which commands an opened node enables, the Word export's proposed name and ending, and the
 * reported footer. The traits are function-local statics, so each returned reference stays valid
 * for the whole program.
 */
#include "ReportTextRules.h"

#include "OutputFileName.h"

#include <stdexcept>

const ReportTextTraits& reportTextTraits(const QString& moduleCode)
{
    // Only N has an export prefix. M's open-failure label names its own class, while N and P share
    // TfrmInputText's.
    static const ReportTextTraits n{QStringLiteral("N"), QStringLiteral("TfrmInputTextN"), QStringLiteral("（收支执行情况）"),
                                    QStringLiteral(" "), QStringLiteral("TfrmInputText.UnitTreeDblClick"),
                                    QStringLiteral("财务收支执行情况_")};
    static const ReportTextTraits m{QStringLiteral("M"), QStringLiteral("TfrmInputTextM"), QStringLiteral("（验收审计报告）"),
                                    QStringLiteral(" "), QStringLiteral("TfrmInputTextM.UnitTreeDblClick"), QString()};
    static const ReportTextTraits p{QStringLiteral("P"), QStringLiteral("TfrmInputTextP"), QStringLiteral("（财务验收报告）"),
                                    QStringLiteral("  "), QStringLiteral("TfrmInputText.UnitTreeDblClick"), QString()};
    if (moduleCode == QLatin1String("N"))
        return n;
    if (moduleCode == QLatin1String("M"))
        return m;
    if (moduleCode == QLatin1String("P"))
        return p;
    // Any code other than "N", "M" or "P" throws.
    throw std::invalid_argument("unknown module code");
}

TextCommandStates textCommandStatesFor(const QString& reportedChar, const QString& dataTypeCode)
{
    // Only exactly "1" counts as reported. For example, reported "0" with type "D" enables edit,
    // export and tip but not printReport; type "A" disables all three.
    const bool reported = reportedChar == QLatin1String("1");
    const bool summary = dataTypeCode == QLatin1String("A");
    TextCommandStates s;
    s.printReport = reported;
    s.edit = !reported && !summary;
    s.exportWord = !summary;
    s.tip = !reported && !summary;
    return s;
}

QString exportWordProposal(const ReportTextTraits& traits, const QString& projID, const QString& projName)
{
    // Usable as a file name, as the PDF export names its files: a "/" in the name is no folder.
    return projectFileName(traits.exportPrefix, projID, projName, QStringLiteral(".doc"));
}

QString withDocEnding(const QString& chosen)
{
    // The comparison is case-sensitive, so "x.DOC" becomes "x.DOC.doc".
    return chosen.endsWith(QLatin1String(".doc"), Qt::CaseSensitive) ? chosen : chosen + QStringLiteral(".doc");
}

QString reportedFooterText(const QString& projID, const QDateTime& reportTime)
{
    // For example, "20130001001   2024-03-05 10:20:30   ".
    return projID + QStringLiteral("   ") + reportTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("   ");
}
