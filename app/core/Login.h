#pragma once
// The login window: the choice of workbook, with the acceptance year stored in it.

#include <QDialog>

class QComboBox;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;
    QComboBox* cmbWorkbook;
    QComboBox* cmbYearLX;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    bool bStartUp = true; // cancelling the first login ends the program
    void cmdOKClick();
    void cmdCancelClick();
};

extern TfrmLogin* frmLogin;
