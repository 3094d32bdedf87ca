#pragma once
// The project editor: the modal dialog in which one project is added (iOperationSign 1) or modified
// (iOperationSign 2, with sOriginalProjId). It composes the project ID from its parts, checks the
// form and hands the record to TProjInfo, which applies the database rules. On success it sets the
// administration window's bHaveChanged (and sProjIDModify after a modification).

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TProjInfo;
namespace vantrel::db {
class DataSet;
}

class TfrmSetProjInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetProjInfo(QWidget* parent = nullptr);
    ~TfrmSetProjInfo() override;

    int iOperationSign = 1;
    QString sOriginalProjId;
    int iOriginalBaseFlag = 0;

    QLineEdit* edtYear;
    QLineEdit* edtZXCode;
    QLineEdit* edtXMCode;
    QLineEdit* edtKTCode;
    QLineEdit* edtZKTCode;
    QLineEdit* edtRWCode;
    QComboBox* cmbType;
    QLineEdit* edtProjName;
    QLineEdit* edtOldProjID;
    QComboBox* cmbZX;
    QRadioButton* rbIsBase;
    QRadioButton* rbNotBase;
    QComboBox* cmbStartYear;
    QComboBox* cmbEndYear;
    QComboBox* cmbClassLevel;
    QLabel* lblClassPeriod;
    QCheckBox* chkClassPeriodFlag;
    QSpinBox* spinClassPeriodYear;
    QLabel* lblClassPeriodYear;
    QSpinBox* spinClassPeriodMonth;
    QLabel* lblClassPeriodMonth;
    QLabel* lblInfo;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow();
    void cmbTypeChange();
    void cmbZXChange();
    void rbIsBaseClick();
    void cmbClassLevelChange();
    void chkClassPeriodFlagClick();
    void btnOKClick();

    // ID length of a level text: "专项" 8, "项目" 11, "课题" 14, "子课题" 18, "任务" 22, else 0.
    static int GetProjIDLength(const QString& sLevel);
    QString BuildProjID() const;
    bool CheckInput();
    std::unique_ptr<TProjInfo> CreateProjInfo() const;
    int AddProj();
    int ModifyProj();
    // Why the last AddProj or ModifyProj failed with an error; empty after a refusal already shown.
    QString sLastFailure;
    void ClearForNext();

    // Closing gives up the global reference at once: the dialog is deleted later and must not be
    // opened again meanwhile.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Construction, in the order the constructor runs them.
    QLayout* createIdRow();
    void createLevelControls();
    QLayout* createBaseRow();
    QLayout* createPeriodRow();
    QLayout* createSecrecyRow();
    QLayout* createButtonRow();
    void layoutForm(QLayout* idRow, QLayout* baseRow, QLayout* periodRow, QLayout* secrecyRow, QLayout* buttonRow);
    void setTabOrderAsRead();
    void connectCommands();
    void setCodeEditEnabled(QLineEdit* edit, bool enabled);
    void autoAdvance(QLineEdit* from);
    void showPeriodControls(bool period, bool spinners);
    QList<QLineEdit*> codeEdits() const;
    // Showing the form, in the order FormShow runs them.
    void fillYearLists();
    void fillProgrammes();
    void showProjectToModify();
    void showCodesAndName(const QString& id, vantrel::db::DataSet& ds);
    void showSecrecy(vantrel::db::DataSet& ds);
    void showKindOfData(const QString& id, vantrel::db::DataSet& ds);
    void lockWhatMayNotChange(const QString& id);
};

extern TfrmSetProjInfo* frmSetProjInfo;
