#pragma once
// The tip window of the statement workspaces: how to add, insert and remove rows of a floating
// sheet. Created on first use, hidden rather than freed, shared by the three workspaces.

#include "TipWindow.h"

class TfrmDropBin : public TTipWindow {
    Q_OBJECT
public:
    explicit TfrmDropBin(QWidget* parent = nullptr);
    QCheckBox* chkBox1;
};

extern TfrmDropBin* frmDropBin;
// Setup.ini [bTipShow] IFShow is "1" (the default).
bool tipShowEnabled();
// Shows the tip window when the settings allow it, at top 50 and 100 pixels right of the caller's
// 关闭 button, kept on the screen (TTipWindow::showAt).
void TipShow(const QWidget* exitButton);
void hideDropBin();
