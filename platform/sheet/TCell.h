#pragma once
// TCell: the spreadsheet control every statement, print, result and export sheet is shown in.
// A Qt widget over the sheet model (Workbook); its operations keep the control's method names so
// that the windows read like their design. Positions are (column, row) from 1, sheets from 0;
// GetRows/GetCols are one more than the last row/column. A sheet argument of -1 means the
// current sheet.
//
// The control's "allow" events are plain settings here, all refused: dragging cells, renaming
// sheet labels, typing formulas (a typed "=..." is text) and merging by the user.

#include "Workbook.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace vantrel::sheet {

class SheetTabs;

class TCell : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool CalcManaually READ CalcManaually WRITE setCalcManaually)
    Q_PROPERTY(int RdonlyCellColor READ RdonlyCellColor WRITE setRdonlyCellColor)
    Q_PROPERTY(int WndBkColor READ WndBkColor WRITE setWndBkColor)
    Q_PROPERTY(int ExtendPaste READ ExtendPaste WRITE setExtendPaste)
    Q_PROPERTY(bool AllowExtend READ AllowExtend WRITE setAllowExtend)

public:
    // Called synchronously when the user ends an edit (typing, each field of a paste, clearing): may
    // rewrite `text`; false refuses the edit (the cell keeps its value). A refusal that sets `why` is
    // told as the grid tells its own, after the value ("“1e15”数目过大"): a paste lists it among the
    // cells it skipped and goes on, a typed entry is told at once. A refusal without `why` has been
    // told by the owner and ends a paste.
    using EditFinishHook = std::function<bool(int col, int row, QString& text, QString& why)>;

    explicit TCell(QWidget* parent = nullptr);
    ~TCell() override;

    Workbook& workbook() { return m_book; }
    const Workbook& workbook() const { return m_book; }

    // ---- Files
    // Loads every sheet; current sheet 0; no sheet-change event. A missing or unreadable file
    // leaves an empty control. 1 loaded, 0 not.
    int OpenFile(const QString& path, const QString& password = QString());
    // Why the last OpenFile loaded nothing (loadCllFile's cause); empty after a file was loaded.
    const QString& openFailure() const { return m_openFailure; }
    void closefile();
    int SaveFile(const QString& path);
    // Writes the workbook as .xlsx; 1 written, 0 not.
    int ExportExcelFile(const QString& path);
    // Asks for the file first (filter "Excel文件(*.xlsx)|*.xlsx"); 0 when cancelled or failed.
    int ExportExcelDlg(const QString& proposedName = QString());

    // ---- Sheets
    int GetTotalSheets() const;
    int GetCurSheet() const { return m_cur; }
    void SetCurSheet(int sheet);   // a change emits OnSheetChanged
    QString GetSheetLabel(int sheet) const;
    void SetSheetLabel(int sheet, const QString& label);
    void InsertSheet(int sheet, int count = 1);
    void DeleteSheet(int sheet, int count = 1);
    // Makes sheet `dest` a full copy of sheet `source` (it keeps its own label).
    void CopySheet(int dest, int source);
    void ShowSheetLabel(bool show, int sheet = -1);
    // Brings the sheet tabs up to date after the workbook was changed through workbook().
    void RefreshSheetLabels() { syncTabs(); }
    void ShowTopLabel(bool show, int sheet = -1);
    void ShowSideLabel(bool show, int sheet = -1);
    void ShowGridLine(bool show, int sheet = -1);
    void SetZoom(int percent, int sheet = -1);
    int GetZoom(int sheet = -1) const;

    // ---- Cells
    int GetRows(int sheet = -1) const;
    int GetCols(int sheet = -1) const;
    void SetRows(int rows, int sheet = -1);   // rows = last row + 1, as GetRows
    void SetCols(int cols, int sheet = -1);
    QString GetCellString(int col, int row, int sheet = -1) const;
    void SetCellString(int col, int row, int sheet, const QString& text);
    double GetCellDouble(int col, int row, int sheet = -1) const;   // text or empty: 0
    void SetCellDouble(int col, int row, int sheet, double value);
    void SetCellFormula(int col, int row, int sheet, const QString& formula);
    QString GetCellFormula(int col, int row, int sheet = -1) const;
    int GetCellNumType(int col, int row, int sheet = -1) const;    // 1 numeric
    void SetCellNumType(int col, int row, int sheet, int type);
    int GetCellDigital(int col, int row, int sheet = -1) const;    // decimal places
    void SetCellDigital(int col, int row, int sheet, int decimals);
    void MergeCells(int col1, int row1, int col2, int row2, int sheet = -1);
    void UnmergeCells(int col1, int row1, int col2, int row2, int sheet = -1);
    int GetCurrentRow() const { return m_curRow; }
    int GetCurrentCol() const { return m_curCol; }
    void MoveToCell(int col, int row);
    void GetSelectRange(int& col1, int& row1, int& col2, int& row2) const;
    void SelectRange(int col1, int row1, int col2, int row2);
    void CopyRange(int col1, int row1, int col2, int row2, int sheet = -1);
    // Pastes the copied range at (col, row) of the current sheet; type 0 copies value, formula
    // (moved), format, input mode and drop list.
    void Paste(int col, int row, int type = 0, int sameSize = 1, int skipBlanks = 0);
    // Pastes the copied range `times` times, the first copy at (col, row), each further one right
    // under the one before: what that many Paste calls do, in one pass.
    void PasteDown(int col, int row, int times, int type = 0, int skipBlanks = 0);
    // Alignment bits: 1 left, 2 right, 4 centre, 8 top, 16 bottom, 32 middle.
    void SetCellAlign(int col, int row, int sheet, int align);
    int GetCellAlign(int col, int row, int sheet = -1) const;
    // Colours by palette index (FindColorIndex); -1 the default colour.
    int FindColorIndex(int color, int addWhenMissing);
    void SetCellTextColor(int col, int row, int sheet, int colorIndex);
    void SetCellBackColor(int col, int row, int sheet, int colorIndex);
    // Colours as Windows colour values (0x00BBGGRR); -1 default.
    void SetCellTextColorValue(int col, int row, int sheet, int color);
    void SetCellBackColorValue(int col, int row, int sheet, int color);
    void SetCellFontSize(int col, int row, int sheet, double points);
    void SetCellFontBold(int col, int row, int sheet, bool bold);
    void SetCellWrap(int col, int row, int sheet, bool wrap);
    void SetCellBorder(int col1, int row1, int col2, int row2, int sheet, int borders);
    void SetCellBarcode(int col, int row, int sheet, bool barcode);

    // ---- Rows and columns
    void InsertRow(int start, int count, int sheet = -1);
    void DeleteRow(int start, int count, int sheet = -1);
    void InsertCol(int start, int count, int sheet = -1);
    void DeleteCol(int start, int count, int sheet = -1);
    void SetRowHidden(int from, int to);      // current sheet
    void SetRowUnhidden(int from, int to);
    bool IsRowHidden(int row, int sheet = -1) const;
    // type 1: pixels.
    void SetRowHeight(int type, int height, int row, int sheet = -1);
    int GetRowHeight(int type, int row, int sheet = -1) const;
    void SetColWidth(int type, int width, int col, int sheet = -1);
    int GetColWidth(int type, int col, int sheet = -1) const;
    int GetRowBestHeight(int row) const;      // current sheet

    // ---- Input modes: 0 free, 2 numeric with decimals, 3 numeric without, 5 locked.
    void SetCellInput(int col, int row, int sheet, int mode);
    int GetCellInput(int col, int row, int sheet = -1) const;
    // Items each followed by LF CR; option 1: only the items are allowed.
    void SetDroplistCell(int col, int row, int sheet, const QString& items, int option = 0);

    // ---- Calculation
    void CalculateSheet(int sheet = -1);
    void CalculateAll();
    bool CalcManaually() const { return m_book.manualCalc(); }
    void setCalcManaually(bool manual) { m_book.setManualCalc(manual); }

    // ---- State
    void EnableUndo(bool enable);
    void DiscardUndo();
    bool IsModified() const { return m_book.isModified(); }
    void SetModified(bool modified) { m_book.setModified(modified); }
    // Commits the open editor (as if the user pressed Enter).
    void SaveEdit();
    void ReDraw();
    void Invalidate();
    void LocalizeControl(int language) { Q_UNUSED(language); }
    int RdonlyCellColor() const { return m_readOnlyColor; }
    void setRdonlyCellColor(int color);
    int WndBkColor() const { return m_wndBkColor; }
    void setWndBkColor(int color);
    int ExtendPaste() const { return m_extendPaste; }
    void setExtendPaste(int mode) { m_extendPaste = mode; }
    bool AllowExtend() const { return m_allowExtend; }
    void setAllowExtend(bool allow) { m_allowExtend = allow; }
    void setEditFinishHook(EditFinishHook hook) { m_editFinishHook = std::move(hook); }
    bool isEditing() const;
    // True while a paste enters its fields.
    bool isPasting() const { return m_pasteSkips != nullptr; }

    // ---- Printing (the current sheet's page set-up unless a sheet is given)
    // 0 portrait, 1 landscape (2, the printer driver's landscape code, is accepted too).
    void PrintSetOrient(int orientation, int sheet = -1);
    void PrintSetMargin(int top, int left, int bottom, int right, int sheet = -1);   // 0.1 mm
    void PrintSetTopTitle(int firstRow, int lastRow, int sheet = -1);
    void PrintSetFoot(const QString& left, const QString& middle, const QString& right, int sheet = -1);
    void PrintSetHead(const QString& left, const QString& middle, const QString& right, int sheet = -1);
    void PrintSetPaper(const QString& paper, int sheet = -1);
    void PrintSetFitWidth(bool fit, int sheet = -1);
    void SetPrinter(const QString& name);
    void PrintSetDefaultPrinter();
    // Prints through the print router; 1 printed, 0 not.
    int PrintSheet(int withDialog, int sheet = -1);
    void PrintPreview(int pageSetup, int sheet = -1);
    // Adds a picture file to the workbook; its index, or -1 when it cannot be read.
    int AddImage(const QString& file);
    // A picture behind the cells of the sheet; -1 removes it.
    void SetBackImage(int image, int option, int sheet = -1);

signals:
    void OnSheetChanged(int oldSheet, int newSheet);
    void OnChangeCell(int col, int row);
    void OnSelChanged(int col1, int row1, int col2, int row2);
    void OnDropCellSelected(int col, int row);
    void OnEditStart(int col, int row);
    void OnEditFinish(int col, int row, const QString& text);
    // Rows were inserted (count > 0) or deleted (count < 0) at row `at` of the sheet by InsertRow or
    // DeleteRow: a row kept elsewhere moves as shiftInterval moves it.
    void OnRowsMoved(int sheet, int at, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct UndoStep {
        int sheet, col, row;
        Cell before;
    };

    int sheetIndex(int sheet) const { return sheet < 0 ? m_cur : sheet; }
    Cell* cellPtr(int col, int row, int sheet);
    const Cell* cellPtr(int col, int row, int sheet) const;
    Sheet* sheetPtr(int sheet);
    const Sheet* sheetPtr(int sheet) const;
    void changed();
    void syncTabs();
    void tabsChanged();
    void updateScrollBars();
    double zoomFactor() const;
    int topLabelHeight() const;
    int sideLabelWidth() const;
    std::vector<int> visibleRows() const;
    std::vector<int> visibleCols() const;
    // Cell area of (col, row) in viewport pixels; empty when not shown.
    QRect cellRect(int col, int row) const;
    bool hitTest(const QPoint& pos, int* col, int* row) const;
    void setCurrent(int col, int row, bool extend);
    void moveCurrent(int dcol, int drow, bool extend);
    void ensureVisible(int col, int row);
    void beginEdit(const QString& initialText, bool replace);
    bool commitEdit(bool picked = false);
    void cancelEdit();
    void closeEditor();
    bool acceptEditedText(int col, int row, QString text);
    void clearSelection();
    void copySelectionToClipboard() const;
    void pasteClipboard();

    Workbook m_book;
    int m_cur = 0;
    int m_curCol = 1, m_curRow = 1;
    int m_anchorCol = 1, m_anchorRow = 1;
    int m_firstRow = 1, m_firstCol = 1;       // top left cell shown
    bool m_showSheetLabel = true;
    int m_readOnlyColor = 15853019;
    int m_wndBkColor = 16777215;
    int m_extendPaste = 0;
    bool m_allowExtend = false;
    bool m_undoEnabled = false;
    std::vector<UndoStep> m_undo;
    CellBlock m_clip;
    EditFinishHook m_editFinishHook;

    SheetTabs* m_tabs = nullptr;
    QLineEdit* m_editor = nullptr;
    QComboBox* m_combo = nullptr;
    int m_editCol = 0, m_editRow = 0;
    bool m_committing = false;
    bool m_syncingTabs = false;
    bool m_forwardingKey = false;
    QString m_openFailure;
    QStringList* m_pasteSkips = nullptr; // while a paste runs: the cells it skipped and why
    bool m_entryDeclined = false;        // the edit-finish hook refused the last entry
};

} // namespace vantrel::sheet
