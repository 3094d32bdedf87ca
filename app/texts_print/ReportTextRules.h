#pragma once
// What differs between the three report-text workspaces, and the rules of the workspace that need
// no window: the commands of an opened node, the proposed name of the Word export and its ending,
// the footer text of the reported print.

#include <QDateTime>
#include <QString>

struct ReportTextTraits {
    QString moduleCode;          // "N", "M", "P"
    QString className;           // "TfrmInputTextN" …
    QString captionSuffix;       // "（收支执行情况）" …
    QString captionOpenedSep;    // blanks between the suffix and "当前所选："
    QString openFailOperation;   // operation label when opening a node fails
    QString exportPrefix;        // before ID + "_" + name in the Word export's proposed name
};

const ReportTextTraits& reportTextTraits(const QString& moduleCode);

// The commands an opened node enables, from position 5 of its status string and its data type.
struct TextCommandStates {
    bool printReport = false;  // 打印上报文本
    bool edit = false;         // 编辑
    bool exportWord = false;   // 另存为Word
    bool tip = false;          // the tip window is offered
};
TextCommandStates textCommandStatesFor(const QString& reportedChar, const QString& dataTypeCode);

// The proposed file name of 另存为Word, cleaned of the characters a file name cannot hold and
// fitted to the disk (projectFileName).
QString exportWordProposal(const ReportTextTraits& traits, const QString& projID, const QString& projName);
// The chosen name with ".doc" appended unless it ends in ".doc" (compared with case).
QString withDocEnding(const QString& chosen);

// The footer text of the reported print: ID, three blanks, the report time, three blanks. A
// missing report date (0) prints the moment of printing.
QString reportedFooterText(const QString& projID, const QDateTime& reportTime);
