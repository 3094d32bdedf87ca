/*
 * Shows a dialog that adds a project record or modifies one, depending on iOperationSign (2
 * modifies, anything else is taken as an add when the form is shown). The constructor only builds
 * and wires the widgets. The first application-driven show runs FormShow, which fills the year and
 * programme lists and, when modifying, loads sOriginalProjId and locks what may no longer change.
 * The chosen level decides which code edits and base/summary choices are open. OK runs CheckInput,
 * assembles the ID with BuildProjID and hands a TProjInfo to AddProjComplete or
 * ModifyProjComplete, keeping any failure text in sLastFailure for the message.
 */
#include "SetProjInfo.h"

#include "ColumnRules.h"
#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "ProjInfo.h"
#include "ProjectCodeValidator.h"
#include "ProjectLevels.h"
#include "ProjectNames.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "Setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

// The open dialog, if any; the destructor and done reset it only while it still points at this
// instance, so a newer dialog stored here is left alone.
TfrmSetProjInfo* frmSetProjInfo = nullptr;

namespace {

const QString kCaller = QStringLiteral("TfrmSetProjInfo");

// The level whose code the i-th code edit holds: 项目, 课题, 子课题, 任务.
const ProjectLevel& codeLevel(int i) { return projectLevel(static_cast<ProjLevel>(static_cast<int>(ProjLevel::Project) + i)); }

// One part of the project ID: at most three characters, checked as typed by ProjectCodeValidator,
// with the part's name as both tooltip and placeholder.
QLineEdit* codeEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    e->setPlaceholderText(hint);
    e->setMaxLength(3);
    e->setValidator(new ProjectCodeValidator(3, e));
    e->setFixedWidth(70);
    return e;
}

// Sets the object name and returns the widget, so a widget can be created, named and stored in one
// statement.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

void warn(const QString& text) { vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, text); }

} // namespace

// The build order matters: the level controls must exist before layoutForm places them,
// createSecrecyRow calls showPeriodControls on widgets it has just made, and the tab order and
// connections need every widget in place.
TfrmSetProjInfo::TfrmSetProjInfo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSetProjInfo"));
    // With WA_DeleteOnClose the dialog deletes itself once closed; done, which accept and reject
    // go through, also triggers this.
    setAttribute(Qt::WA_DeleteOnClose);

    QLayout* idRow = createIdRow();
    createLevelControls();
    QLayout* baseRow = createBaseRow();
    QLayout* periodRow = createPeriodRow();
    QLayout* secrecyRow = createSecrecyRow();
    QLayout* buttonRow = createButtonRow();
    layoutForm(idRow, baseRow, periodRow, secrecyRow, buttonRow);
    setTabOrderAsRead();
    connectCommands();
}

// The project ID: year + "ZX" + programme + project + topic - sub-topic - work package.
QLayout* TfrmSetProjInfo::createIdRow()
{
    edtYear = named(new QLineEdit(this), "edtYear");
    edtYear->setPlaceholderText(QStringLiteral("[立项年度]"));
    edtYear->setMaxLength(4);
    edtYear->setValidator(new ProjectYearValidator(edtYear));
    edtYear->setFixedWidth(80);
    edtZXCode = named(new QLineEdit(this), "edtZXCode");
    edtZXCode->setToolTip(QStringLiteral("专项序号"));
    edtZXCode->setMaxLength(kMaxProgrammeCodeLength);
    // Read-only: the programme code comes only from the bracketed part of the chosen programme
    // (cmbZXChange, showCodesAndName).
    edtZXCode->setReadOnly(true);
    edtZXCode->setFixedWidth(50);
    edtXMCode = codeEdit(this, "edtXMCode", QStringLiteral("项目序号"));
    edtKTCode = codeEdit(this, "edtKTCode", QStringLiteral("课题序号"));
    edtZKTCode = codeEdit(this, "edtZKTCode", QStringLiteral("子课题序号"));
    edtRWCode = codeEdit(this, "edtRWCode", QStringLiteral("任务序号"));
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(edtYear);
    idRow->addWidget(new QLabel(QStringLiteral("ZX"), this));
    idRow->addWidget(edtZXCode);
    idRow->addWidget(edtXMCode);
    idRow->addWidget(edtKTCode);
    idRow->addWidget(new QLabel(QStringLiteral("-"), this));
    idRow->addWidget(edtZKTCode);
    idRow->addWidget(new QLabel(QStringLiteral("-"), this));
    idRow->addWidget(edtRWCode);
    idRow->addStretch();
    return idRow;
}

// The programme, the level, the name and the former ID.
void TfrmSetProjInfo::createLevelControls()
{
    cmbType = named(new QComboBox(this), "cmbType");
    // Every level except Root is offered; with no current item the user must choose one, which
    // CheckInput requires.
    for (const ProjectLevel& level : projectLevels())
        if (level.level != ProjLevel::Root)
            cmbType->addItem(level.name);
    cmbType->setCurrentIndex(-1);
    cmbZX = named(new QComboBox(this), "cmbZX");
    cmbZX->setMinimumWidth(320);
    edtProjName = named(new QLineEdit(this), "edtProjName");
    edtProjName->setMaxLength(kMaxProjNameLength);
    edtOldProjID = named(new QLineEdit(this), "edtOldProjID");
    edtOldProjID->setMaxLength(kMaxOldProjIDLength);
}

// Base or summary data.
QLayout* TfrmSetProjInfo::createBaseRow()
{
    rbIsBase = named(new QRadioButton(QStringLiteral("基础数据"), this), "rbIsBase");
    rbIsBase->setToolTip(QStringLiteral("填报类型为基础数据的项目（课题）可以填写年度预算数据"));
    rbNotBase = named(new QRadioButton(QStringLiteral("汇总数据"), this), "rbNotBase");
    rbNotBase->setToolTip(QStringLiteral("填报类型为汇总数据的项目（课题）可以汇总下级数据"));
    // A new record starts as summary data, so FormShow's rbIsBaseClick leaves the year lists
    // disabled and empty.
    rbNotBase->setChecked(true);
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(rbIsBase);
    baseRow->addWidget(rbNotBase);
    baseRow->addStretch();
    return baseRow;
}

// The implementation period of base data.
QLayout* TfrmSetProjInfo::createPeriodRow()
{
    cmbStartYear = named(new QComboBox(this), "cmbStartYear");
    cmbStartYear->setToolTip(QStringLiteral("预算的开始年度"));
    cmbEndYear = named(new QComboBox(this), "cmbEndYear");
    cmbEndYear->setToolTip(QStringLiteral("预算的结束年度"));
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(cmbStartYear);
    periodRow->addWidget(new QLabel(QStringLiteral("至"), this));
    periodRow->addWidget(cmbEndYear);
    periodRow->addStretch();
    return periodRow;
}

// Secrecy level and period.
QLayout* TfrmSetProjInfo::createSecrecyRow()
{
    cmbClassLevel = named(new QComboBox(this), "cmbClassLevel");
    cmbClassLevel->addItems(classLevels());
    lblClassPeriod = named(new QLabel(QStringLiteral("保密期限："), this), "lblClassPeriod");
    chkClassPeriodFlag = named(new QCheckBox(QStringLiteral("长期"), this), "chkClassPeriodFlag");
    spinClassPeriodYear = named(new QSpinBox(this), "spinClassPeriodYear");
    spinClassPeriodYear->setRange(0, kMaxClassPeriodYears);
    lblClassPeriodYear = named(new QLabel(QStringLiteral("年"), this), "lblClassPeriodYear");
    spinClassPeriodMonth = named(new QSpinBox(this), "spinClassPeriodMonth");
    spinClassPeriodMonth->setRange(0, kMaxClassPeriodMonths);
    lblClassPeriodMonth = named(new QLabel(QStringLiteral("个月"), this), "lblClassPeriodMonth");
    auto* secrecyRow = new QHBoxLayout;
    secrecyRow->addWidget(cmbClassLevel);
    secrecyRow->addWidget(lblClassPeriod);
    secrecyRow->addWidget(chkClassPeriodFlag);
    secrecyRow->addWidget(spinClassPeriodYear);
    secrecyRow->addWidget(lblClassPeriodYear);
    secrecyRow->addWidget(spinClassPeriodMonth);
    secrecyRow->addWidget(lblClassPeriodMonth);
    secrecyRow->addStretch();
    // The secrecy period stays hidden until a secrecy level is chosen or loaded.
    showPeriodControls(false, false);
    return secrecyRow;
}

// The hint on reported children and the two buttons.
QLayout* TfrmSetProjInfo::createButtonRow()
{
    lblInfo = named(new QLabel(QStringLiteral("提示：有下级已经上报数据，不允许再修改编号"), this), "lblInfo");
    lblInfo->setStyleSheet(QStringLiteral("color: red"));
    // Shown only by lockWhatMayNotChange, when reported data locks the ID parts.
    lblInfo->hide();

    btnOK = named(new QPushButton(QStringLiteral("保存"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblInfo);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    return buttons;
}

// The captions on the left, the rows on the right, the buttons below.
void TfrmSetProjInfo::layoutForm(QLayout* idRow, QLayout* baseRow, QLayout* periodRow, QLayout* secrecyRow, QLayout* buttonRow)
{
    auto* grid = new QGridLayout;
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("所属专项："), this), r, 0);
    grid->addWidget(cmbZX, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("编号级别："), this), r, 0);
    grid->addWidget(cmbType, r++, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("编号："), this), r, 0);
    grid->addLayout(idRow, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("名称："), this), r, 0);
    grid->addWidget(edtProjName, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("原编号："), this), r, 0);
    grid->addWidget(edtOldProjID, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("填报类型："), this), r, 0);
    grid->addLayout(baseRow, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("实施期间："), this), r, 0);
    grid->addLayout(periodRow, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("保密级别："), this), r, 0);
    grid->addLayout(secrecyRow, r++, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);
    // With a fixed-size constraint the dialog follows its layout, so it shrinks or grows as
    // showPeriodControls hides or shows the period widgets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Tab walks the form as it reads, from the programme down to the buttons.
void TfrmSetProjInfo::setTabOrderAsRead()
{
    // Each widget is chained after the previous one, starting from the programme box.
    QWidget* previous = cmbZX;
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmbType, edtYear, edtZXCode, edtXMCode, edtKTCode, edtZKTCode, edtRWCode, edtProjName, edtOldProjID, rbIsBase,
             rbNotBase, cmbStartYear, cmbEndYear, cmbClassLevel, chkClassPeriodFlag, spinClassPeriodYear,
             spinClassPeriodMonth, btnOK, btnCancel}) {
        setTabOrder(previous, w);
        previous = w;
    }
}

// Commands and their handlers.
void TfrmSetProjInfo::connectCommands()
{
    // activated fires only on a choice by the user, not on setCurrentIndex; code that sets these
    // boxes itself (showCodesAndName) must call the handler directly.
    connect(cmbType, &QComboBox::activated, this, &TfrmSetProjInfo::cmbTypeChange);
    connect(cmbZX, &QComboBox::activated, this, &TfrmSetProjInfo::cmbZXChange);
    connect(cmbClassLevel, &QComboBox::activated, this, &TfrmSetProjInfo::cmbClassLevelChange);
    // Both radio buttons share one handler, which reads only rbIsBase's state.
    connect(rbIsBase, &QRadioButton::clicked, this, &TfrmSetProjInfo::rbIsBaseClick);
    connect(rbNotBase, &QRadioButton::clicked, this, &TfrmSetProjInfo::rbIsBaseClick);
    connect(chkClassPeriodFlag, &QCheckBox::clicked, this, &TfrmSetProjInfo::chkClassPeriodFlagClick);
    // Only the year and the first three code edits advance focus; the task code is the last part.
    for (QLineEdit* e : {edtYear, edtXMCode, edtKTCode, edtZKTCode})
        connect(e, &QLineEdit::textEdited, this, [this, e] { autoAdvance(e); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetProjInfo::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSetProjInfo::~TfrmSetProjInfo()
{
    if (frmSetProjInfo == this)
        frmSetProjInfo = nullptr;
}

void TfrmSetProjInfo::done(int result)
{
    if (frmSetProjInfo == this)
        frmSetProjInfo = nullptr;
    QDialog::done(result);
}

void TfrmSetProjInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when restoring a minimised
    // window; only the show the application asks for refills the form, so input already made is
    // kept.
    if (!event->spontaneous())
        FormShow();
}

QList<QLineEdit*> TfrmSetProjInfo::codeEdits() const { return {edtXMCode, edtKTCode, edtZKTCode, edtRWCode}; }

void TfrmSetProjInfo::setCodeEditEnabled(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    // A disabled code edit also takes the button background, so locked parts stand out from open
    // ones.
    edit->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

// Hiding the period also hides the spinners; the spinners show only when both flags are true.
void TfrmSetProjInfo::showPeriodControls(bool period, bool spinners)
{
    lblClassPeriod->setVisible(period);
    chkClassPeriodFlag->setVisible(period);
    for (QWidget* w : std::initializer_list<QWidget*>{spinClassPeriodYear, lblClassPeriodYear, spinClassPeriodMonth,
                                                      lblClassPeriodMonth})
        w->setVisible(period && spinners);
}

void TfrmSetProjInfo::FormShow()
{
    setWindowTitle(iOperationSign == 2 ? QStringLiteral("修改项目（课题）信息") : QStringLiteral("新增项目（课题）信息"));
    fillYearLists();
    // For an add this applies the default summary choice to the year lists; for a modify,
    // showKindOfData does it after loading the record.
    if (iOperationSign != 2)
        rbIsBaseClick();
    // Failures in filling the lists or loading the record are caught by runQuietly under kCaller,
    // leaving the form partly filled.
    runQuietly(kCaller, QStringLiteral("TfrmSetProjInfo.FormShow"), [this] {
        fillProgrammes();
        if (iOperationSign == 2)
            showProjectToModify();
    });
}

void TfrmSetProjInfo::fillYearLists()
{
    cmbStartYear->clear();
    cmbEndYear->clear();
    // Both lists hold every year from kFirstBudgetYear to kLastBudgetYear inclusive, with nothing
    // selected.
    for (int y = kFirstBudgetYear; y <= kLastBudgetYear; ++y) {
        cmbStartYear->addItem(QString::number(y));
        cmbEndYear->addItem(QString::number(y));
    }
    cmbStartYear->setCurrentIndex(-1);
    cmbEndYear->setCurrentIndex(-1);
}

void TfrmSetProjInfo::fillProgrammes()
{
    vantrel::db::DataSet ds(&Datam->cn);
    cmbZX->clear();
    Common->ExecSQLQuery(ds, QStringLiteral("select * from tZXInfo order by sProjID"));
    for (ds.first(); !ds.eof(); ds.next())
        cmbZX->addItem(QLatin1Char('[') + ds.asString(QStringLiteral("sProjID")) + QStringLiteral("] ") +
                       ds.asString(QStringLiteral("sProjName")));
    cmbZX->setCurrentIndex(-1);
}

// The project being modified (sOriginalProjId) shown in the form, with what may no longer change locked.
void TfrmSetProjInfo::showProjectToModify()
{
    // The record is read for the current year giYearLX only, joining the view with tProjInfo for
    // the secrecy columns.
    const QString id = sOriginalProjId;
    vantrel::db::DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds,
                         QStringLiteral("select vProjInfo.*,tProjInfo.sClassLevel,tProjInfo.iClassPeriodFlag,"
                                        "tProjInfo.iClassPeriodYear,tProjInfo.iClassPeriodMonth from vProjInfo,tProjInfo "
                                        "where vProjInfo.sProjID=tProjInfo.sProjID and vProjInfo.iYearLX=tProjInfo.iYearLX "
                                        "and vProjInfo.sProjID=? and tProjInfo.iYearLX=?"),
                         {id, giYearLX});
    if (ds.recordCount() == 0) {
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle,
                                   QStringLiteral("未查询到要修改的数据，请检查原因。"));
        // The reject is queued because this runs from the show event; the dialog closes once that
        // event has been handled.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    showCodesAndName(id, ds);
    showSecrecy(ds);
    showKindOfData(id, ds);
    lockWhatMayNotChange(id);
}

void TfrmSetProjInfo::showCodesAndName(const QString& id, vantrel::db::DataSet& ds)
{
    // findText needs the same "[code] name" text fillProgrammes built; if the name differs,
    // nothing is selected.
    cmbZX->setCurrentIndex(cmbZX->findText(QLatin1Char('[') + levelCodeOf(id, ProjLevel::Programme) + QStringLiteral("] ") +
                                           ds.asString(QStringLiteral("sProjNameZX"))));
    cmbType->setCurrentIndex(cmbType->findText(TProjInfo::GetProjTypeByID(id)));
    // Called directly since setCurrentIndex does not emit activated; it opens the code edits of
    // the level but clears the name and the other edits, so the codes and the name are filled only
    // afterwards.
    cmbTypeChange();
    // The level of an existing project cannot change here.
    cmbType->setEnabled(false);

    edtOldProjID->setText(ds.asString(QStringLiteral("sOldProjID")));
    edtYear->setText(id.left(4));
    edtZXCode->setText(levelCodeOf(id, ProjLevel::Programme));
    const QList<QLineEdit*> edits = codeEdits();
    for (int i = 0; i < edits.size(); ++i) {
        // Only the parts the ID actually reaches are filled; deeper edits stay empty.
        if (reachesLevel(id, codeLevel(i).level))
            edits[i]->setText(levelCodeOf(id, codeLevel(i).level));
    }
    edtProjName->setText(ds.asString(QStringLiteral("sProjName")));
}

void TfrmSetProjInfo::showSecrecy(vantrel::db::DataSet& ds)
{
    // A secrecy level not in the list falls back to the first item; at index 0 the period is not
    // loaded and its controls stay hidden.
    cmbClassLevel->setCurrentIndex(qMax(0, cmbClassLevel->findText(ds.asString(QStringLiteral("sClassLevel")))));
    if (cmbClassLevel->currentIndex() <= 0)
        return;
    // A permanent period (flag 1) leaves the spinners at their values and hidden.
    const bool permanent = ds.asInteger(QStringLiteral("iClassPeriodFlag")) == 1;
    chkClassPeriodFlag->setChecked(permanent);
    if (!permanent) {
        spinClassPeriodYear->setValue(ds.asInteger(QStringLiteral("iClassPeriodYear")));
        spinClassPeriodMonth->setValue(ds.asInteger(QStringLiteral("iClassPeriodMonth")));
    }
    showPeriodControls(true, !permanent);
}

// Base data (iBaseFlag 1) or summary data; a base project shows its span of years.
void TfrmSetProjInfo::showKindOfData(const QString& id, vantrel::db::DataSet& ds)
{
    // Normalised to 0 or 1 and kept for ModifyProj and for the change-of-kind confirmations in
    // btnOKClick.
    iOriginalBaseFlag = ds.asInteger(QStringLiteral("iBaseFlag")) == 1 ? 1 : 0;
    (iOriginalBaseFlag == 1 ? rbIsBase : rbNotBase)->setChecked(true);
    // Opens or clears the year lists to match the loaded kind before a base project's span is
    // selected.
    rbIsBaseClick();
    if (iOriginalBaseFlag != 1)
        return;
    // The span is shown only when yearSpanOf finds one; a year missing from the lists selects
    // nothing.
    if (const std::optional<YearSpan> span = yearSpanOf(id)) {
        cmbStartYear->setCurrentIndex(cmbStartYear->findText(QString::number(span->first)));
        cmbEndYear->setCurrentIndex(cmbEndYear->findText(QString::number(span->last)));
    }
}

void TfrmSetProjInfo::lockWhatMayNotChange(const QString& id)
{
    // Reported lock: the project itself or a descendant is reported in module "N".
    const int reported = Datam->cn
                             .scalar(QStringLiteral("select count(*) as RepCount from vProjInfo where "
                                                    "substr(sDataStatusN,5,1)='1' and ") +
                                         inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")),
                                     {id})
                             .toInt();
    // Reported data locks the programme and every ID part, and lblInfo explains why.
    if (reported > 0) {
        setCodeEditEnabled(edtZXCode, false);
        for (QLineEdit* e : codeEdits())
            setCodeEditEnabled(e, false);
        cmbZX->setEnabled(false);
        lblInfo->show();
    }
    // Children lock: a project with descendants keeps its kind of data.
    if (Datam->cn
            .scalar(QStringLiteral("select sProjID from tProjInfo where sProjID<>?1 and ") +
                        inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) + QStringLiteral(" limit 1"),
                    {id})
            .isValid()) {
        // The query stops at the first descendant it finds; an invalid scalar means none was
        // found, so the kind stays editable.
        rbIsBase->setEnabled(false);
        rbNotBase->setEnabled(false);
    }
}

void TfrmSetProjInfo::cmbTypeChange()
{
    const QString level = cmbType->currentText();
    const ProjectLevel* chosen = projectLevelNamed(level);
    // One code edit per level below the programme, down to the chosen level.
    const int enabledCodes = chosen ? static_cast<int>(chosen->level) - static_cast<int>(ProjLevel::Programme) : 0;
    // enabledCodes is the level's distance from the programme in ProjLevel: the level right after
    // the programme opens one code edit, the next opens two, and an unknown name opens none and
    // clears all four.
    const QList<QLineEdit*> edits = codeEdits();
    for (int i = 0; i < edits.size(); ++i) {
        setCodeEditEnabled(edits[i], i < enabledCodes);
        if (i >= enabledCodes)
            edits[i]->clear();
    }
    // A name not in the level table falls back to Either, leaving both kinds open.
    const BaseChoice base = chosen ? chosen->baseChoice : BaseChoice::Either;
    if (base == BaseChoice::NotBase) {
        rbNotBase->setChecked(true);
        rbIsBase->setEnabled(false);
        rbNotBase->setEnabled(false);
        cmbStartYear->setEnabled(false);
        cmbEndYear->setEnabled(false);
    } else if (base == BaseChoice::AlwaysBase) {
        rbIsBase->setChecked(true);
        rbIsBase->setEnabled(false);
        rbNotBase->setEnabled(false);
        cmbStartYear->setEnabled(true);
        cmbEndYear->setEnabled(true);
    } else {
        rbIsBase->setEnabled(true);
        rbNotBase->setEnabled(true);
        // With both kinds open, the year lists follow whichever radio button is already checked.
        cmbStartYear->setEnabled(rbIsBase->isChecked());
        cmbEndYear->setEnabled(rbIsBase->isChecked());
    }
    // A programme-level record takes its name from the programme's text outside the brackets and
    // cannot be renamed here; any other level clears the name, so switching levels drops a typed
    // name.
    if (chosen && chosen->level == ProjLevel::Programme) {
        edtProjName->setText(TCommon::GetStrOutBrackets(cmbZX->currentText()));
        edtProjName->setEnabled(false);
    } else {
        edtProjName->clear();
        edtProjName->setEnabled(true);
    }
}

void TfrmSetProjInfo::cmbZXChange()
{
    // The codes below the programme are cleared, since they were typed for the previous programme.
    edtZXCode->setText(TCommon::GetStrInBrackets(cmbZX->currentText()));
    for (QLineEdit* e : codeEdits())
        e->clear();
    if (cmbType->currentText() == projectLevel(ProjLevel::Programme).name)
        edtProjName->setText(TCommon::GetStrOutBrackets(cmbZX->currentText()));
    else
        edtProjName->clear();
}

void TfrmSetProjInfo::rbIsBaseClick()
{
    const bool base = rbIsBase->isChecked();
    cmbStartYear->setEnabled(base);
    cmbEndYear->setEnabled(base);
    // Summary data has no period, so the years are cleared; CreateProjInfo sends 0 for both in
    // that case.
    if (!base) {
        cmbStartYear->setCurrentIndex(-1);
        cmbEndYear->setCurrentIndex(-1);
    }
}

void TfrmSetProjInfo::cmbClassLevelChange()
{
    // An empty secrecy level means none: the permanent flag and the spinners reset to 0 and the
    // period hides.
    if (!cmbClassLevel->currentText().isEmpty()) {
        // A permanent period needs no length, so the spinners are zeroed before they are hidden.
        if (chkClassPeriodFlag->isChecked()) {
            spinClassPeriodYear->setValue(0);
            spinClassPeriodMonth->setValue(0);
        }
        showPeriodControls(true, !chkClassPeriodFlag->isChecked());
    } else {
        chkClassPeriodFlag->setChecked(false);
        spinClassPeriodYear->setValue(0);
        spinClassPeriodMonth->setValue(0);
        showPeriodControls(false, false);
    }
}

void TfrmSetProjInfo::chkClassPeriodFlagClick()
{
    if (chkClassPeriodFlag->isChecked()) {
        spinClassPeriodYear->setValue(0);
        spinClassPeriodMonth->setValue(0);
    }
    showPeriodControls(true, !chkClassPeriodFlag->isChecked());
}

void TfrmSetProjInfo::autoAdvance(QLineEdit* from)
{
    QLineEdit* target = nullptr;
    // Focus moves on only when the edited part is full (4 digits for the year, 3 for a code) and
    // the next edit is open for the chosen level; textEdited fires for typing, not for setText.
    if (from == edtYear && from->text().size() == 4)
        target = edtXMCode;
    else if (from == edtXMCode && from->text().size() == 3)
        target = edtKTCode;
    else if (from == edtKTCode && from->text().size() == 3)
        target = edtZKTCode;
    else if (from == edtZKTCode && from->text().size() == 3)
        target = edtRWCode;
    if (target && target->isEnabled()) {
        target->setFocus();
        target->selectAll();
    }
}

int TfrmSetProjInfo::GetProjIDLength(const QString& sLevel)
{
    const ProjectLevel* level = projectLevelNamed(sLevel);
    // 0 for an empty or unknown level name; BuildProjID then appends no code at all and gives the
    // year plus "ZX".
    return level ? level->idLength : 0;
}

// The year, "ZX", the programme code, then each level's code down to the chosen level ("-" before
// the codes of 子课题 and 任务).
QString TfrmSetProjInfo::BuildProjID() const
{
    // Each part is added when the chosen level's ID length reaches that part's level, so a deeper
    // level carries every code above it; the texts are used untrimmed, as typed.
    const int len = GetProjIDLength(cmbType->currentText());
    QString id = edtYear->text() + QStringLiteral("ZX");
    if (len >= projIDLength(ProjLevel::Programme))
        id += edtZXCode->text();
    const QList<QLineEdit*> edits = codeEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const ProjectLevel& level = codeLevel(i);
        if (len >= level.idLength)
            id += (level.separated ? QStringLiteral("-") : QString()) + edits[i]->text();
    }
    return id;
}

bool TfrmSetProjInfo::CheckInput()
{
    // Warns, moves the focus to the field at fault and returns false, so each check below ends the
    // validation in one line.
    const auto fail = [](const QString& message, QWidget* focus) {
        warn(message);
        focus->setFocus();
        return false;
    };
    if (cmbZX->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("所属专项不能为空"), cmbZX);
    if (cmbType->currentText().trimmed().isEmpty())
        return fail(QStringLiteral("编号级别不能为空"), cmbType);
    const QString year = edtYear->text().trimmed();
    if (year.isEmpty())
        return fail(QStringLiteral("编号年度不能为空"), edtYear);
    if (year.size() != 4)
        return fail(QStringLiteral("编号年度必须是4位数字"), edtYear);
    // The name is normalised by storedProjName and written back first, so projNameFault checks
    // exactly the text that will be saved.
    edtProjName->setText(storedProjName(edtProjName->text()));
    if (const QString fault = projNameFault(edtProjName->text()); !fault.isEmpty())
        return fail(fault, edtProjName);
    const int len = GetProjIDLength(cmbType->currentText());
    const QList<QLineEdit*> edits = codeEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const ProjectLevel& level = codeLevel(i);
        // Each part down to the chosen level must have exactly its level's codeLength characters
        // after trimming.
        if (len >= level.idLength && edits[i]->text().trimmed().size() != level.codeLength)
            return fail(level.name + QStringLiteral("编号不能为空，并且是3位数字或字母"), edits[i]);
    }
    // Summary data needs no period, so the year checks are skipped.
    if (rbNotBase->isChecked())
        return true;
    if (cmbStartYear->currentText().isEmpty())
        return fail(QStringLiteral("实施期间开始年份不能为空"), cmbStartYear);
    if (cmbEndYear->currentText().isEmpty())
        return fail(QStringLiteral("实施期间结束年份不能为空"), cmbEndYear);
    // Only an end year before the start year is refused; equal years pass.
    if (cmbEndYear->currentText().toInt() < cmbStartYear->currentText().toInt())
        return fail(QStringLiteral("实施期间结束年份必须大于开始年份"), cmbEndYear);
    return true;
}

std::unique_ptr<TProjInfo> TfrmSetProjInfo::CreateProjInfo() const
{
    // For summary data both years go as 0; the secrecy values go as shown, the handlers having
    // zeroed the spinners when the period is permanent or there is no level.
    const bool base = rbIsBase->isChecked();
    return std::make_unique<TProjInfo>(
        edtOldProjID->text().trimmed(), BuildProjID(), edtProjName->text().trimmed(), giYearLX, cmbType->currentText(),
        TCommon::GetStrInBrackets(cmbZX->currentText()), base ? 1 : 0, base ? cmbStartYear->currentText().toInt() : 0,
        base ? cmbEndYear->currentText().toInt() : 0, cmbClassLevel->currentText(), chkClassPeriodFlag->isChecked() ? 1 : 0,
        spinClassPeriodYear->value(), spinClassPeriodMonth->value());
}

int TfrmSetProjInfo::AddProj()
{
    // -1 stands for a failure by exception; sLastFailure is cleared first so an earlier reason is
    // never shown for this attempt.
    int result = -1;
    sLastFailure.clear();
    try {
        // btnOKClick treats only 1 as success.
        result = CreateProjInfo()->AddProjComplete();
    } catch (...) {
        sLastFailure = userErrorText(std::current_exception());
        recordClientError(kCaller, QStringLiteral("TfrmSetProjInfo.AddProj"), exceptionText(std::current_exception()));
    }
    return result;
}

int TfrmSetProjInfo::ModifyProj()
{
    int result = -1;
    sLastFailure.clear();
    try {
        auto record = CreateProjInfo();
        // The original ID and base flag tell ModifyProjComplete what the record was before the
        // edit.
        record->SetOriginalProjID(sOriginalProjId);
        record->SetOriginalBaseFlag(iOriginalBaseFlag);
        result = record->ModifyProjComplete();
    } catch (...) {
        // Kept for the failure message: the user sees why (a document in the way, a full disk).
        sLastFailure = userErrorText(std::current_exception());
        recordClientError(kCaller, QStringLiteral("TfrmSetProjInfo.ModifyProj"), exceptionText(std::current_exception()));
    }
    return result;
}

void TfrmSetProjInfo::ClearForNext()
{
    // Programme, level and codes stay, so the next record needs only its changed parts, its name
    // and its period.
    edtProjName->clear();
    cmbStartYear->setCurrentIndex(-1);
    cmbEndYear->setCurrentIndex(-1);
}

void TfrmSetProjInfo::btnOKClick()
{
    if (!CheckInput())
        return;
    // The button is disabled while saving to ignore repeated clicks, and re-enabled after
    // runQuietly returns, whatever happened inside.
    btnOK->setEnabled(false);
    bool closeDialog = false;
    runQuietly(kCaller, QStringLiteral("TfrmSetProjInfo.btnOKClick"), [&] {
        auto& ui = vantrel::prompts();
        // Only 1 adds; any other value of iOperationSign takes the modify path below.
        if (iOperationSign == 1) {
            if (AddProj() == 1) {
                if (frmSetup)
                    frmSetup->bHaveChanged = 1;
                if (ui.askYesNo(gsSystemTitle, QStringLiteral("新增成功，是否继续新增？")))
                    ClearForNext();
                else
                    closeDialog = true;
            } else {
                ui.message(vantrel::MessageKind::Error, gsSystemTitle,
                           QStringLiteral("新增失败，请检查原因。") + (sLastFailure.isEmpty() ? QString() : QLatin1Char('\n') + sLastFailure));
            }
            return;
        }
        const QString level = cmbType->currentText();
        const QString newID = BuildProjID();
        // The ID change is confirmed only when the rebuilt ID differs from the original; declining
        // ends the save with the dialog open.
        if (newID != sOriginalProjId &&
            !ui.askYesNo(gsSystemTitle, QStringLiteral("确定将编号") + level + QLatin1Char('[') + sOriginalProjId +
                                            QStringLiteral("]修改为[") + newID + QStringLiteral("]？")))
            return;
        // A change of kind is judged against the loaded flag, not against the radio state when the
        // form opened.
        const bool toBase = iOriginalBaseFlag != 1 && rbIsBase->isChecked();
        const bool toSummary = iOriginalBaseFlag == 1 && !rbIsBase->isChecked();
        if ((toBase || toSummary) &&
            !ui.askYesNo(gsSystemTitle, QStringLiteral("确定要修改") + level + QLatin1Char('[') + sOriginalProjId +
                                            QStringLiteral("]的填报类型？")))
            return;
        // Each change of kind asks twice, the second time about the data it deletes for good.
        if (toSummary && !ui.askYesNo(gsSystemTitle, QStringLiteral("该操作将删除所有分年度支出数据，并且数据无法恢复，是否继续？")))
            return;
        if (toBase && !ui.askYesNo(gsSystemTitle, QStringLiteral("该操作将删除所有汇总数据，并且数据无法恢复，是否继续？")))
            return;
        if (ModifyProj() == 1) {
            ui.message(vantrel::MessageKind::Information, gsSystemTitle, QStringLiteral("修改成功！"));
            if (frmSetup) {
                // The setup window receives the new ID of the modified record.
                frmSetup->sProjIDModify = newID;
                frmSetup->bHaveChanged = 1;
            }
            closeDialog = true;
        } else {
            ui.message(vantrel::MessageKind::Information, gsSystemTitle,
                       QStringLiteral("修改失败！") + (sLastFailure.isEmpty() ? QString() : QLatin1Char('\n') + sLastFailure));
        }
    });
    btnOK->setEnabled(true);
    // accept runs done, which clears frmSetProjInfo, and with WA_DeleteOnClose the dialog then
    // deletes itself.
    if (closeDialog)
        accept();
}
