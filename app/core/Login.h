#pragma once
// The login window: the choice of workbook, showing the acceptance year stored in it. Shown at
// start-up (cancelling ends the program) and again by the main window's workbook switch. It frees
// itself when closed and is created again on its next use.

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class TfrmLogin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    QLabel* Label3;
    QComboBox* cmbWorkbook;
    QToolButton* btnSetDir;
    QLabel* Label4;
    QComboBox* cmbYearLX;
    QLabel* lbl1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Lists the workbooks (year workbooks first) and preselects Login.ini's [Wookbook] Dir.
    void FormCreate();
    void FormClose();
    void cmdOKClick();
    void cmdCancelClick();
    void btnSetDirClick();
    void cmbWorkbookChange();
    // Shows the chosen workbook's year.
    void SetYearLX();
    // The look of the workbook switch: cancel caption "取消", no 设置 button, a wider list.
    void prepareForSwitch();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A workbook without its database: says so and offers the backup of its last reset, when there
    // is one, putting it back if the user agrees. True when the workbook has its database again.
    bool restoreBackupOnRequest(const QString& workbook);
    // Steps of the confirmation after the workbook's year was read; an error leaves them half done.
    void confirmWorkbook(const QString& workbook, int year);
    void upgradeProjInfo();
    static void upgradeViews();
    void cleanUpOrphans();
};

extern TfrmLogin* frmLogin;
// The login window, created when none exists.
TfrmLogin* ensureLogin();
