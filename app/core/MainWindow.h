#pragma once
// The main window: the launcher of every work window.

#include <QMainWindow>

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    void FormCreate();
};

extern TfrmMain* frmMain;
