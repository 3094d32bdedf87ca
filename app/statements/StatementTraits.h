#pragma once
// What the three statement workspaces (收支 N, 审计 M, 验收 P) do differently. One implementation
// reads this record; the three window classes only choose it.

#include <QString>

struct StatementTraits {
    QString moduleCode;          // "N", "M", "P"
    QString className;           // "TfrmInputDataN" ...: operation labels of the error log
    QString captionSuffix;       // "（收支执行情况）" ...
    QString captionOpenedSep;    // between the suffix and "当前所选：" after opening a node
    bool captionShowsIdAndName;  // P: "[" + ID + "] " + name after the level, else the node text
    int showYearNodes;           // RefreshUnitTree's second argument
    bool yearCopies;             // per-year copies of the template's last sheet (表5-<year>)
    bool summarySheets;          // 表2 ... 表5 filled from the summary views on first show
    bool attachedTable2;         // P: 附表2 filled from the views vBP2_*
    bool table2Rule;             // 表2 funding totals opened for type E while editing
    bool table6Store;            // 表6 of type E stored (and status position 9 cleared) on show
    bool table6Copy;             // P: (4, 5) of 表6 := (6, 17) of sheet 0
    bool totalTable5;            // yearly detail re-totalled after saving modified yearly data
    bool touchesCompareAndGetData; // N leaves 对比审核 and 获取数据 in their design state
    bool setsYearDetailStatus;   // status position 9 := "1" after saving type F
    bool pdfBatchAsksOnYearZero; // 转PDF batch question on iYear = 0 (N, M) or on type other than E (P)
    QString fundingTable;        // "tBNDE10", "tBMDE10"; empty for P
    QString viewPrefix;          // "vBN", "vBM", "vBP"
    QString table3DictPrefix;    // dictionary tables of 表3: "TBNDF" for both N and M
    QString table5DictPrefix;    // dictionary tables of the year sheets: "TBNDF" / "TBMDF"
    QString detailTable;         // "tBNDF19" / "tBMDF19": yearly detail rows
    QString yearTablePrefix;     // "tBNDF" / "tBMDF": the twelve yearly tables
    QString table4DateFormat;    // "yyyy-MM" (N); empty: the default date text (M)
    QString trashTableD;         // type-D table 0: "tBNDD0", "tBMDD0", "tBPDD0"
    QString trashTableE;         // type-E table 0
    QString cityStatementInnerLevel; // edit-start city statement: inner condition on the level
    QString reportTextClass;     // sibling report-text window shown on close
};

// The record of a module code ("N", "M" or "P"); any other code gives N's.
const StatementTraits& statementTraits(const QString& moduleCode);
