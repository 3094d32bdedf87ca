#pragma once
// The tip window of the report-text workspaces: how to start editing. Created once, owned by the
// application, then only hidden and shown; shared by the three workspaces.

#include "TipWindow.h"

class TfrmDropBin1 : public TTipWindow {
    Q_OBJECT
public:
    explicit TfrmDropBin1(QWidget* parent = nullptr);
    QCheckBox* CheckBox1;
};

extern TfrmDropBin1* frmDropBin1;
// Setup.ini [bTipShow] IFShow1 is "1" (the default).
bool textTipShowEnabled();
// Shows the tip window when the settings allow it; `exitButtonLeft` is the screen x of 关闭.
void showTextTip(int exitButtonLeft);
void hideTextTip();
