#pragma once
// The tip window of the statement workspaces: how to add, insert and remove rows of a floating
// sheet. Created on first use, hidden rather than freed, shared by the three workspaces.

#include <QDialog>

class QCheckBox;
class QPushButton;

class TfrmDropBin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDropBin(QWidget* parent = nullptr);
    QCheckBox* chkBox1;
    QPushButton* Button1;
    void Button1Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragOffset_;
};

extern TfrmDropBin* frmDropBin;
// Setup.ini [bTipShow] IFShow is "1" (the default).
bool tipShowEnabled();
// Shows the tip window when the settings allow it; `left` is the screen x of the caller's 关闭 button.
void TipShow(int exitButtonLeft);
void hideDropBin();
