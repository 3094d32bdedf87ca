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
// Shows the tip window when the settings allow it, at top 50 and 100 pixels right of the caller's
// 关闭 button, kept on the screen (TTipWindow::showAt).
void showTextTip(const QWidget* exitButton);
void hideTextTip();
