/*
 * Builds a one-sheet statement workbook from top to bottom: a caption merged over row 1, an info
 * row 2 with a bar-code cell, a two-row header in rows 3-4, `bodyRows` body rows starting at row
 * 5, and a total row right after them. Every row except the body is locked; in each body row only
 * columns C and D take numeric input, and E computes their difference. The total row sums C to E
 * over the body. Print titles and a footer are set last, and the modified flag is cleared so the
 * returned book starts unchanged.
 */
#pragma once
// A statement sheet as the resource generator writes them: merged caption, header rows, locked
// label cells, numeric input cells with two decimals, totals by formula, a bar-code cell.

#include "Workbook.h"

namespace vantrel::sheet::samples {

inline Workbook sampleStatement(int bodyRows = 12)
{
    Workbook book;
    // Four rows above the body plus one total row, so the default 12 body rows give 17 rows with
    // the total in row 17.
    Sheet& sh = book.addSheet(QStringLiteral("表1"), 6, 5 + bodyRows);
    const int total = 5 + bodyRows;
    sh.setColWidth(1, 46);
    sh.setColWidth(2, 220);
    for (int c = 3; c <= 6; ++c)
        sh.setColWidth(c, 110);
    sh.setRowHeight(1, 40);
    sh.setRowHeight(2, 30);

    CellFormat caption;
    caption.fontSize = 16;
    caption.bold = true;
    caption.align = AlignCenter | AlignMiddle;
    sh.merge({1, 1, 6, 1});
    sh.cellAt(1, 1)->format = caption;
    sh.cellAt(1, 1)->inputMode = InputLocked;
    book.setCellText(0, 1, 1, QStringLiteral("科研项目经费收支决算表"));

    // A2:C2 holds the organisation text, and F2 holds the unit on its right.
    sh.merge({1, 2, 3, 2});
    book.setCellText(0, 1, 2, QStringLiteral("编制单位：某某研究所"));
    book.setCellText(0, 6, 2, QStringLiteral("单位：元"));
    sh.cellAt(6, 2)->format.align = AlignRight | AlignMiddle;
    sh.cellAt(5, 2)->barcode = true;
    book.setCellText(0, 5, 2, QStringLiteral("BP00000000"));
    for (int c = 1; c <= 6; ++c)
        sh.cellAt(c, 2)->inputMode = InputLocked;

    CellFormat head;
    head.bold = true;
    head.align = AlignCenter | AlignMiddle;
    head.borders = BorderAll;
    head.wrap = true;
    const char* heads[] = {"序号", "项目", "预算数", "实际支出", "结余", "备注"};
    // A, B and F span both header rows, while C3:E3 groups the three amount columns under one
    // caption whose parts are named in row 4.
    sh.merge({1, 3, 1, 4});
    sh.merge({2, 3, 2, 4});
    sh.merge({3, 3, 5, 3});
    sh.merge({6, 3, 6, 4});
    // Both header rows get the format and the lock, including cells hidden under merges, so
    // borders and locking cover every merged area.
    for (int c = 1; c <= 6; ++c)
        for (int r = 3; r <= 4; ++r) {
            sh.cellAt(c, r)->format = head;
            sh.cellAt(c, r)->inputMode = InputLocked;
        }
    book.setCellText(0, 1, 3, QString::fromUtf8(heads[0]));
    book.setCellText(0, 2, 3, QString::fromUtf8(heads[1]));
    book.setCellText(0, 3, 3, QStringLiteral("金额"));
    book.setCellText(0, 3, 4, QString::fromUtf8(heads[2]));
    book.setCellText(0, 4, 4, QString::fromUtf8(heads[3]));
    book.setCellText(0, 5, 4, QString::fromUtf8(heads[4]));
    book.setCellText(0, 6, 3, QString::fromUtf8(heads[5]));
    sh.setRowHeight(3, 26);
    sh.setRowHeight(4, 26);

    CellFormat label;
    label.borders = BorderAll;
    // Amount cells keep the label's borders and add a two-decimal number format with thousands
    // separators.
    CellFormat amount = label;
    amount.numType = 1;
    amount.decimals = 2;
    amount.thousands = true;
    const char* items[] = {"设备费", "材料费", "测试化验加工费", "燃料动力费", "差旅费", "会议费",
                           "国际合作与交流费", "出版/文献/信息传播/知识产权事务费", "劳务费", "专家咨询费",
                           "管理费", "其他"};
    // Item names cycle with i % 12, so with more than 12 body rows the names repeat; for example,
    // row 17 (i = 12) gets the first item again.
    for (int i = 0; i < bodyRows; ++i) {
        const int r = 5 + i;
        for (int c = 1; c <= 6; ++c)
            sh.cellAt(c, r)->format = c >= 3 && c <= 5 ? amount : label;
        sh.cellAt(1, r)->format.align = AlignCenter | AlignMiddle;
        sh.cellAt(1, r)->inputMode = InputLocked;
        sh.cellAt(2, r)->inputMode = InputLocked;
        sh.cellAt(3, r)->inputMode = InputNumeric;
        sh.cellAt(4, r)->inputMode = InputNumeric;
        // Column E is locked because its formula fills it.
        sh.cellAt(5, r)->inputMode = InputLocked;
        book.setCellNumber(0, 1, r, i + 1);
        book.setCellText(0, 2, r, QString::fromUtf8(items[i % 12]));
        // For r = 5 this writes "C5-D5".
        book.setCellFormula(0, 5, r, QStringLiteral("C%1-D%1").arg(r));
    }
    // Row 12 is body row i = 7, which holds the longest item name when there are at least eight
    // body rows.
    sh.cellAt(2, 12)->format.wrap = true;
    for (int c = 1; c <= 6; ++c) {
        // This assignment replaces the body format, so the total row gets the label or amount
        // format, made bold.
        sh.cellAt(c, total)->format = c >= 3 && c <= 5 ? amount : label;
        sh.cellAt(c, total)->format.bold = true;
        sh.cellAt(c, total)->inputMode = InputLocked;
    }
    sh.merge({1, total, 2, total});
    sh.cellAt(1, total)->format.align = AlignCenter | AlignMiddle;
    book.setCellText(0, 1, total, QStringLiteral("合计"));
    for (int c = 3; c <= 5; ++c)
        book.setCellFormula(0, c, total, QStringLiteral("SUM(%1%2:%1%3)").arg(columnName(c)).arg(5).arg(total - 1));
    PrintSetup& p = sh.printSetup();
    p.titleRowFirst = 3;
    p.titleRowLast = 4;
    p.footCenter = QStringLiteral("第&P页");
    p.centerHorizontally = true;
    // Building the sheet counts as edits, so the flag is cleared afterwards.
    book.setModified(false);
    return book;
}

} // namespace vantrel::sheet::samples
