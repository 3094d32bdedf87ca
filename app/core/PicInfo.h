#pragma once
// The icon legend: explains the pictures of the project trees. Frees itself when closed.

#include <QDialog>

class QPushButton;

class TfrmPicInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPicInfo(QWidget* parent = nullptr);
    ~TfrmPicInfo() override;
    QPushButton* cmdCancel;
    void FormCreate();
    void cmdCancelClick();
};

extern TfrmPicInfo* frmPicInfo;
// Creates the legend when none exists and returns it (the callers decide how to show it).
TfrmPicInfo* ensurePicInfo(QWidget* parent = nullptr);
