#pragma once
// SEAM until the spreadsheet control (platform/sheet, TCell) lands: a thin stand-in with the
// control's method names over the sheet model, so that the workspace is written against the names
// it will call. It draws nothing of its own beyond the current sheet's label; when the control
// lands, `TCell` below becomes the control and this file goes.

#include "Workbook.h"

#include <QString>
#include <QWidget>

class QLabel;

class SeamCell : public QWidget {
    Q_OBJECT
public:
    explicit SeamCell(QWidget* parent = nullptr);

    vantrel::sheet::Workbook& workbook() { return book_; }
    const vantrel::sheet::Workbook& workbook() const { return book_; }

    int OpenFile(const QString& path, const QString& password);
    void closefile();
    int GetTotalSheets() const { return book_.sheetCount(); }
    int GetCurSheet() const { return cur_; }
    void SetCurSheet(int sheet);
    QString GetSheetLabel(int sheet) const;
    int GetRows(int sheet) const;
    int GetCols(int sheet) const;
    QString GetCellString(int col, int row, int sheet) const { return book_.cellText(sheet, col, row); }
    void SetCellString(int col, int row, int sheet, const QString& text) { book_.setCellText(sheet, col, row, text); }
    double GetCellDouble(int col, int row, int sheet) const { return book_.cellNumber(sheet, col, row); }
    void SetCellDouble(int col, int row, int sheet, double value) { book_.setCellNumber(sheet, col, row, value); }
    int GetCellNumType(int col, int row, int sheet) const;
    int GetCellInput(int col, int row, int sheet) const;
    void SetCellInput(int col, int row, int sheet, int mode);
    QString GetDroplist(int col, int row, int sheet) const;
    void SetDroplistCell(int col, int row, int sheet, const QString& items, int option);
    void CalculateSheet(int sheet) { book_.calculateSheet(sheet); }
    void CalculateAll() { book_.calculateAll(); }
    bool CalcManaually() const { return book_.manualCalc(); }
    void SetCalcManaually(bool manual) { book_.setManualCalc(manual); }
    void DiscardUndo() {}
    void EnableUndo(bool) {}
    bool IsModified() const { return book_.isModified(); }
    void SetModified(bool modified) { book_.setModified(modified); }
    void SaveEdit() {}
    void ReDraw();
    int GetCurrentRow() const { return curRow_; }
    int GetCurrentCol() const { return curCol_; }
    void GetSelectRange(int& col1, int& row1, int& col2, int& row2) const;
    void PrintSetOrient(int orientation);
    void PrintSetMargin(int top, int left, int bottom, int right);
    void PrintSetTopTitle(int first, int last);
    double GetScreenScale(int sheet) const;
    void SetScreenScale(int sheet, double scale);

    // What a user does at the grid: move the cursor, select, type into a cell (the edit-finish
    // event may rewrite or refuse the text), choose a drop-list entry.
    void MoveTo(int col, int row);
    void Select(int col1, int row1, int col2, int row2);
    void TypeText(int col, int row, const QString& text);
    void ChooseDropEntry(int col, int row, const QString& entry);

signals:
    void SheetChanged(int oldSheet, int newSheet);
    void EditFinish(QString& text, int& approve);
    void SelChanged(int col1, int row1, int col2, int row2);
    void ChangeCell(int col, int row, const QString& text);
    void DropCellSelected(int col, int row);

private:
    vantrel::sheet::Workbook book_;
    QLabel* label_;
    int cur_ = 0;
    int curCol_ = 1, curRow_ = 1;
    int selCol1_ = 1, selRow1_ = 1, selCol2_ = 1, selRow2_ = 1;
};

using TCell = SeamCell;
