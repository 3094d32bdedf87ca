#pragma once
// The tip window of the report-text workspaces: how to start editing. Created once, owned by the
// application, then only hidden and shown; shared by the three workspaces.

#include <QDialog>

class QCheckBox;
class QPushButton;

class TfrmDropBin1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDropBin1(QWidget* parent = nullptr);
    QCheckBox* CheckBox1;
    QPushButton* Button1;
    void Button1Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragOffset_;
};

extern TfrmDropBin1* frmDropBin1;
// Setup.ini [bTipShow] IFShow1 is "1" (the default).
bool textTipShowEnabled();
// Shows the tip window when the settings allow it; `exitButtonLeft` is the screen x of 关闭.
void showTextTip(int exitButtonLeft);
void hideTextTip();
