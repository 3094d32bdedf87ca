/*
 * Tests for the project editor dialog TfrmSetProjInfo and the validators behind its code and year
 * edits. Each fixture test starts a fresh program folder and builds a workbook on it. It then
 * opens the dialog to add a record (operation 1) or to modify a stored one (operation 2, given its
 * ID). The tests set widgets as a user would and push OK or call the dialog's methods, setting the
 * answers to yes/no questions in `prompts` beforehand. They then check the recorded message texts,
 * the focus and enabled state of widgets, and the rows left in the workbook.
 */
#include "Datam.h"
#include "ProjectCodeValidator.h"
#include "ProjectFixture.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "SetProjInfo.h"
#include "TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The dialog is held in a QPointer, which goes null when the dialog is destroyed, so tests may
// delete it themselves or let it close itself.
struct Editor : ::testing::Test {
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    std::unique_ptr<ProjectWorkbook> wb;
    QPointer<TfrmSetProjInfo> dlg;

    void SetUp() override
    {
        folder.start();
        wb = std::make_unique<ProjectWorkbook>(folder);
    }
    // When the dialog is already gone, `dlg.data()` is null and this delete does nothing.
    void TearDown() override { delete dlg.data(); }

    // Both fields are set before `show()`; a missing record is reported while opening, so the
    // dialog reads them by the time it is shown.
    TfrmSetProjInfo* open(int operation, const QString& original = {})
    {
        dlg = new TfrmSetProjInfo;
        dlg->iOperationSign = operation;
        dlg->sOriginalProjId = original;
        dlg->show();
        return dlg;
    }
    // Chooses a level and a programme as the user would.
    void choose(QComboBox* box, const QString& text)
    {
        // `findText` gives -1 for an unknown entry; the assert then ends only this helper, with
        // the missing text in its message.
        box->setCurrentIndex(box->findText(text));
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
        // `setCurrentIndex` alone does not emit `activated`, which Qt sends only for a user's
        // pick; it is emitted here so the dialog reacts as it would to a click.
        emit box->activated(box->currentIndex());
    }
    // Fills the whole form for a level under programme "[01]" and year 2013. The name is typed
    // only when its edit is enabled: at the programme level it is disabled and follows the
    // programme.
    void fillProject(const QString& level, const QString& xm = {}, const QString& kt = {}, const QString& zkt = {},
                     const QString& rw = {})
    {
        choose(dlg->cmbZX, QStringLiteral("[01] 重大专项一"));
        choose(dlg->cmbType, level);
        dlg->edtYear->setText(QStringLiteral("2013"));
        dlg->edtXMCode->setText(xm);
        dlg->edtKTCode->setText(kt);
        dlg->edtZKTCode->setText(zkt);
        dlg->edtRWCode->setText(rw);
        if (dlg->edtProjName->isEnabled())
            dlg->edtProjName->setText(QStringLiteral("名称"));
    }
};

} // namespace

// The code validator upper-cases letters and refuses 'O', 'I' and '-'. Max length 3 cuts "ab12" to
// "AB1". The year validator keeps digits only, at most four: "20a13x5" gives "2013".
TEST(ProjectCodeEdits, AcceptOnlyCodeCharactersInUpperCaseAlsoWhenPasted)
{
    QLineEdit code;
    code.setMaxLength(3);
    code.setValidator(new ProjectCodeValidator(3, &code));
    struct Case { QString typed; QString result; };
    const Case cases[] = {
        {QStringLiteral("a"), QStringLiteral("A")},    {QStringLiteral("O"), QString()},
        {QStringLiteral("i"), QString()},              {QStringLiteral("o1"), QStringLiteral("1")},
        {QStringLiteral("9z"), QStringLiteral("9Z")},  {QStringLiteral("-"), QString()},
        {QStringLiteral("ab12"), QStringLiteral("AB1")},
    };
    for (const Case& c : cases) {
        code.clear();
        // Keys are checked one at a time, so in "o1" the 'o' is dropped and the '1' kept.
        QTest::keyClicks(&code, c.typed);
        EXPECT_EQ(code.text(), c.result) << c.typed.toStdString();
    }
    code.clear();
    // A paste is validated as a whole: "x7b" is upper-cased, while "1O2" is refused entirely
    // rather than filtered down to "12".
    QApplication::clipboard()->setText(QStringLiteral("x7b"));
    code.paste();
    EXPECT_EQ(code.text(), QStringLiteral("X7B"));
    code.clear();
    QApplication::clipboard()->setText(QStringLiteral("1O2"));
    code.paste();
    EXPECT_EQ(code.text(), QString());

    QLineEdit year;
    year.setValidator(new ProjectYearValidator(&year));
    QTest::keyClicks(&year, QStringLiteral("20a13x5"));
    EXPECT_EQ(year.text(), QStringLiteral("2013"));
}

// The ID is year + "ZX" + programme code, followed by the level's parts. The project and topic
// codes are appended directly; the sub-topic and work-package codes each follow a '-'.
// GetProjIDLength matches each level: 8, 11, 14, 18, 22. An unknown level gives 0.
TEST_F(Editor, BuildProjIdJoinsThePartsOfTheLevel)
{
    open(1);
    struct Case { QString level; QString id; };
    const Case cases[] = {
        {QStringLiteral("专项"), QStringLiteral("2013ZX01")},
        {QStringLiteral("项目"), QStringLiteral("2013ZX01A01")},
        {QStringLiteral("课题"), QStringLiteral("2013ZX01A01B02")},
        {QStringLiteral("子课题"), QStringLiteral("2013ZX01A01B02-C03")},
        {QStringLiteral("任务"), QStringLiteral("2013ZX01A01B02-C03-D04")},
    };
    for (const Case& c : cases) {
        // All four codes are filled every time, yet only the chosen level's parts enter the ID: at
        // "项目" the ID stops at "A01".
        fillProject(c.level, QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("C03"), QStringLiteral("D04"));
        EXPECT_EQ(dlg->BuildProjID(), c.id);
        EXPECT_EQ(TfrmSetProjInfo::GetProjIDLength(c.level), c.id.size());
    }
    EXPECT_EQ(TfrmSetProjInfo::GetProjIDLength(QStringLiteral("其他")), 0);
}

TEST_F(Editor, LevelDecidesCodesBaseFlagAndName)
{
    open(1);
    choose(dlg->cmbZX, QStringLiteral("[02] 重大专项二"));
    // Choosing "[02] 重大专项二" puts its code "02" into the programme code edit.
    EXPECT_EQ(dlg->edtZXCode->text(), QStringLiteral("02"));
    struct Case { QString level; int codes; bool base; bool radios; bool years; bool nameEditable; };
    const Case cases[] = {
        {QStringLiteral("专项"), 0, false, false, false, false},
        {QStringLiteral("项目"), 1, false, false, false, true},
        // Topic levels keep the kind of data chosen before ("任务" just forced base data).
        {QStringLiteral("课题"), 2, true, true, true, true},
        {QStringLiteral("子课题"), 3, true, true, true, true},
        {QStringLiteral("任务"), 4, true, false, true, true},
    };
    const QList<QLineEdit*> codes{dlg->edtXMCode, dlg->edtKTCode, dlg->edtZKTCode, dlg->edtRWCode};
    for (const Case& c : cases) {
        // Starting each case from the deepest level with every code filled shows that moving up
        // disables and also clears the codes below the level.
        choose(dlg->cmbType, QStringLiteral("任务")); // fills every code first
        for (QLineEdit* e : codes)
            e->setText(QStringLiteral("001"));
        choose(dlg->cmbType, c.level);
        for (int i = 0; i < 4; ++i) {
            // `codes` is how many code edits stay enabled, in order. At "课题" the project and topic
            // codes stay; the sub-topic and work-package codes are disabled and emptied.
            EXPECT_EQ(codes[i]->isEnabled(), i < c.codes) << c.level.toStdString() << i;
            EXPECT_EQ(codes[i]->text().isEmpty(), i >= c.codes) << c.level.toStdString() << i;
        }
        EXPECT_EQ(dlg->rbIsBase->isChecked(), c.base) << c.level.toStdString();
        EXPECT_EQ(dlg->rbIsBase->isEnabled(), c.radios) << c.level.toStdString();
        EXPECT_EQ(dlg->cmbStartYear->isEnabled(), c.years) << c.level.toStdString();
        EXPECT_EQ(dlg->edtProjName->isEnabled(), c.nameEditable) << c.level.toStdString();
    }
    choose(dlg->cmbType, QStringLiteral("专项"));
    // At the programme level the name is taken from the programme entry, without its "[02] "
    // prefix, and changes when another programme is chosen.
    EXPECT_EQ(dlg->edtProjName->text(), QStringLiteral("重大专项二"));
    choose(dlg->cmbZX, QStringLiteral("[01] 重大专项一"));
    EXPECT_EQ(dlg->edtProjName->text(), QStringLiteral("重大专项一"));

    // Secrecy period controls.
    choose(dlg->cmbClassLevel, QStringLiteral("机密"));
    // Picking a secrecy level shows the period flag and year; checking the flag hides the year.
    // Clearing the level hides the flag and unchecks it.
    EXPECT_FALSE(dlg->chkClassPeriodFlag->isHidden());
    EXPECT_FALSE(dlg->spinClassPeriodYear->isHidden());
    dlg->chkClassPeriodFlag->click();
    EXPECT_TRUE(dlg->spinClassPeriodYear->isHidden());
    choose(dlg->cmbClassLevel, QString());
    EXPECT_TRUE(dlg->chkClassPeriodFlag->isHidden());
    EXPECT_FALSE(dlg->chkClassPeriodFlag->isChecked());
}

TEST_F(Editor, ChecksStopAtTheFirstFaultWithItsMessageAndFocus)
{
    open(1);
    struct Case {
        const char* name;
        std::function<void(TfrmSetProjInfo*)> change;
        QString message;
        QWidget* (*focus)(TfrmSetProjInfo*);
    };
    // Each case starts from a valid form and breaks one field. Exactly one message must appear and
    // the focus must land on the faulty widget, so CheckInput stops at its first failing check.
    const Case cases[] = {
        {"no programme", [](TfrmSetProjInfo* d) { d->cmbZX->setCurrentIndex(-1); }, QStringLiteral("所属专项不能为空"),
         [](TfrmSetProjInfo* d) -> QWidget* { return d->cmbZX; }},
        {"no level", [](TfrmSetProjInfo* d) { d->cmbType->setCurrentIndex(-1); }, QStringLiteral("编号级别不能为空"),
         [](TfrmSetProjInfo* d) -> QWidget* { return d->cmbType; }},
        {"no year", [](TfrmSetProjInfo* d) { d->edtYear->clear(); }, QStringLiteral("编号年度不能为空"),
         [](TfrmSetProjInfo* d) -> QWidget* { return d->edtYear; }},
        {"short year", [](TfrmSetProjInfo* d) { d->edtYear->setText(QStringLiteral("201")); },
         QStringLiteral("编号年度必须是4位数字"), [](TfrmSetProjInfo* d) -> QWidget* { return d->edtYear; }},
        {"no name", [](TfrmSetProjInfo* d) { d->edtProjName->setText(QStringLiteral("  ")); }, QStringLiteral("名称不能为空"),
         [](TfrmSetProjInfo* d) -> QWidget* { return d->edtProjName; }},
        // The administration filter finds names through code page 936: a name it cannot hold is refused.
        {"name outside code page 936", [](TfrmSetProjInfo* d) { d->edtProjName->setText(QStringLiteral("课题😀一")); },
         QStringLiteral("名称中的字符“😀”（U+1F600）不受支持，无法按名称查找，请改用其他字符。"),
         [](TfrmSetProjInfo* d) -> QWidget* { return d->edtProjName; }},
        // A control character shows as nothing and would go into proposed file names.
        {"name with a control character",
         [](TfrmSetProjInfo* d) { d->edtProjName->setText(QStringLiteral("课题") + QChar(0x01) + QStringLiteral("一")); },
         QStringLiteral("名称中不能含有控制字符（U+0001）"), [](TfrmSetProjInfo* d) -> QWidget* { return d->edtProjName; }},
        {"project code", [](TfrmSetProjInfo* d) { d->edtXMCode->setText(QStringLiteral("01")); },
         QStringLiteral("项目编号不能为空，并且是3位数字或字母"), [](TfrmSetProjInfo* d) -> QWidget* { return d->edtXMCode; }},
        {"topic code", [](TfrmSetProjInfo* d) { d->edtKTCode->clear(); }, QStringLiteral("课题编号不能为空，并且是3位数字或字母"),
         [](TfrmSetProjInfo* d) -> QWidget* { return d->edtKTCode; }},
        {"sub-topic code", [](TfrmSetProjInfo* d) { d->edtZKTCode->clear(); },
         QStringLiteral("子课题编号不能为空，并且是3位数字或字母"), [](TfrmSetProjInfo* d) -> QWidget* { return d->edtZKTCode; }},
        {"work package code", [](TfrmSetProjInfo* d) { d->edtRWCode->clear(); },
         QStringLiteral("任务编号不能为空，并且是3位数字或字母"), [](TfrmSetProjInfo* d) -> QWidget* { return d->edtRWCode; }},
        {"no start year", [](TfrmSetProjInfo* d) { d->cmbStartYear->setCurrentIndex(-1); },
         QStringLiteral("实施期间开始年份不能为空"), [](TfrmSetProjInfo* d) -> QWidget* { return d->cmbStartYear; }},
        {"no end year", [](TfrmSetProjInfo* d) { d->cmbEndYear->setCurrentIndex(-1); },
         QStringLiteral("实施期间结束年份不能为空"), [](TfrmSetProjInfo* d) -> QWidget* { return d->cmbEndYear; }},
        {"end before start", [](TfrmSetProjInfo* d) { d->cmbEndYear->setCurrentText(QStringLiteral("2014")); },
         QStringLiteral("实施期间结束年份必须大于开始年份"), [](TfrmSetProjInfo* d) -> QWidget* { return d->cmbEndYear; }},
    };
    // A complete work-package form whose start and end years are equal, which is allowed.
    const auto fillValid = [&] {
        fillProject(QStringLiteral("任务"), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("001"),
                    QStringLiteral("001"));
        dlg->cmbStartYear->setCurrentText(QStringLiteral("2015"));
        dlg->cmbEndYear->setCurrentText(QStringLiteral("2015"));
    };
    fillValid();
    dlg->edtProjName->setText(QStringLiteral(" a/b:c "));
    EXPECT_TRUE(dlg->CheckInput()); // equal years pass
    // CheckInput trims the name and writes '/' and ':' in their full-width forms: " a/b:c "
    // becomes "a／b：c".
    EXPECT_EQ(dlg->edtProjName->text(), QStringLiteral("a／b：c"));
    for (const Case& c : cases) {
        fillValid();
        // Clearing the record first leaves only this case's message in `texts()`.
        prompts.clear();
        c.change(dlg);
        EXPECT_FALSE(dlg->CheckInput()) << c.name;
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(dlg->focusWidget(), c.focus(dlg)) << c.name;
    }
    // Summary data needs no period.
    fillProject(QStringLiteral("课题"), QStringLiteral("001"), QStringLiteral("001"));
    // A topic with summary data (rbNotBase) passes without any start or end year being set.
    dlg->rbNotBase->click();
    EXPECT_TRUE(dlg->CheckInput());
}

TEST_F(Editor, AddingSavesAndOffersTheNextSibling)
{
    // The programme row is stored first so the new project has a parent.
    wb->addProject(QStringLiteral("2013ZX01"), QStringLiteral("重大专项一"));
    open(1);
    fillProject(QStringLiteral("项目"), QStringLiteral("001"));
    dlg->edtOldProjID->setText(QStringLiteral(" 旧001 "));
    // Answering Yes to "continue adding?" keeps the dialog open. The name is cleared, but the
    // codes stay so the next sibling needs only a changed code.
    prompts.yesNo = {true};
    dlg->btnOK->click();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("新增成功，是否继续新增？")});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->edtProjName->text().isEmpty());
    EXPECT_EQ(dlg->edtXMCode->text(), QStringLiteral("001"));
    // The old ID is stored trimmed: " 旧001 " is saved as "旧001".
    EXPECT_EQ(wb->text(QStringLiteral("select sOldProjID from tProjInfo where sProjID='2013ZX01001'")), QStringLiteral("旧001"));

    // The same ID again: the record shows its refusal, then the editor its failure.
    prompts.clear();
    dlg->edtProjName->setText(QStringLiteral("再来"));
    dlg->btnOK->click();
    // A duplicate ID produces two messages: the record's refusal naming the ID, then the editor's
    // failure. OK is enabled again for another try.
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("错误：系统中已存在编号2013ZX01001"), QStringLiteral("新增失败，请检查原因。")}));
    EXPECT_TRUE(dlg->btnOK->isEnabled());

    prompts.clear();
    dlg->edtXMCode->setText(QStringLiteral("002"));
    dlg->edtProjName->setText(QStringLiteral("项目二"));
    // Answering No to "continue adding?" closes the dialog after saving the second project.
    prompts.yesNo = {false};
    dlg->btnOK->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where sProjID='2013ZX01002'")), 1);
}

TEST_F(Editor, ModifyingFillsTheFormAndLocksWhatMayNotChange)
{
    wb->addProject(QStringLiteral("2013ZX01"), QStringLiteral("重大专项一"));
    wb->addProject(QStringLiteral("2013ZX01001"), QStringLiteral("项目"));
    wb->addProject(QStringLiteral("2013ZX01001001"), QStringLiteral("课题"), 1, 2012, 2014);
    wb->addProject(QStringLiteral("2013ZX01002"), QStringLiteral("项目二"));
    wb->addProject(QStringLiteral("2013ZX01002001"), QStringLiteral("课题二"));
    // Only the child of project 2013ZX01002 gets a module status. The second half of the test
    // shows what that does to the parent.
    wb->setStatus(QStringLiteral("2013ZX01002001"), QStringLiteral("N"), QStringLiteral("0000100000"), 41000);
    Datam->cn.execute(QStringLiteral("update tProjInfo set sClassLevel='秘密', iClassPeriodYear=5, iClassPeriodMonth=6 "
                                     "where sProjID='2013ZX01001001'"));

    // Operation 2 loads the given ID. The level is fixed, and the fields, including the secrecy
    // level and period, come from the stored row.
    open(2, QStringLiteral("2013ZX01001001"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("修改项目（课题）信息"));
    EXPECT_EQ(dlg->cmbType->currentText(), QStringLiteral("课题"));
    EXPECT_FALSE(dlg->cmbType->isEnabled());
    EXPECT_EQ(dlg->cmbZX->currentText(), QStringLiteral("[01] 重大专项一"));
    EXPECT_EQ(dlg->BuildProjID(), QStringLiteral("2013ZX01001001"));
    EXPECT_EQ(dlg->edtProjName->text(), QStringLiteral("课题"));
    EXPECT_TRUE(dlg->rbIsBase->isChecked());
    EXPECT_EQ(dlg->cmbStartYear->currentText(), QStringLiteral("2012"));
    EXPECT_EQ(dlg->cmbEndYear->currentText(), QStringLiteral("2014"));
    EXPECT_EQ(dlg->cmbClassLevel->currentText(), QStringLiteral("秘密"));
    EXPECT_EQ(dlg->spinClassPeriodYear->value(), 5);
    EXPECT_FALSE(dlg->spinClassPeriodMonth->isHidden());
    EXPECT_TRUE(dlg->edtKTCode->isEnabled());
    // The info label stays hidden while no descendant has a reported status.
    EXPECT_TRUE(dlg->lblInfo->isHidden());
    EXPECT_TRUE(dlg->rbNotBase->isEnabled());
    delete dlg.data();

    // A reported descendant locks the codes; descendants lock the kind of data.
    open(2, QStringLiteral("2013ZX01002"));
    // Opening the project whose child has a status locks the programme and the codes but leaves
    // the year editable. Because it has a child, the kind of data cannot change either.
    EXPECT_FALSE(dlg->edtXMCode->isEnabled());
    EXPECT_FALSE(dlg->cmbZX->isEnabled());
    EXPECT_TRUE(dlg->edtYear->isEnabled());
    EXPECT_FALSE(dlg->lblInfo->isHidden());
    EXPECT_FALSE(dlg->rbIsBase->isEnabled());
    delete dlg.data();

    prompts.clear();
    // For an ID with no row, the message appears while opening and the dialog closes itself.
    open(2, QStringLiteral("2013ZX01009"));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("未查询到要修改的数据，请检查原因。")});
    QApplication::processEvents();
    // Once the queued events run, the dialog may already be deleted, so the null QPointer is
    // tested before `isVisible`.
    EXPECT_FALSE(dlg && dlg->isVisible());
}

TEST_F(Editor, ModifyingAsksForEachChangeAndSavesOnlyAfterAllYes)
{
    wb->addProject(QStringLiteral("2013ZX01"), QStringLiteral("重大专项一"));
    wb->addProject(QStringLiteral("2013ZX01001"), QStringLiteral("项目"));
    wb->addProject(QStringLiteral("2013ZX01001001"), QStringLiteral("课题"), 1, 2012, 2014);
    open(2, QStringLiteral("2013ZX01001001"));
    dlg->edtKTCode->setText(QStringLiteral("002"));
    dlg->rbNotBase->click();

    // Changing the code and the kind of data asks three questions in this order: rename, change of
    // kind, then the warning that yearly data will be lost. A No to the last one leaves the row
    // unchanged and the dialog open.
    prompts.yesNo = {true, true, false};
    dlg->btnOK->click();
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("确定将编号课题[2013ZX01001001]修改为[2013ZX01001002]？"),
                                            QStringLiteral("确定要修改课题[2013ZX01001001]的填报类型？"),
                                            QStringLiteral("该操作将删除所有分年度支出数据，并且数据无法恢复，是否继续？")}));
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where sProjID='2013ZX01001001'")), 1);
    EXPECT_TRUE(dlg->isVisible());

    prompts.clear();
    prompts.yesNo = {true, true, true};
    dlg->btnOK->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("修改成功！"));
    EXPECT_FALSE(dlg->isVisible());
    // With all three answered Yes, the row has the new ID and iBaseFlag 0, and every tProjYear row
    // is gone.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where sProjID='2013ZX01001002' and iBaseFlag=0")), 1);
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjYear")), 0);
}

// Tab walks the form from top to bottom: programme, level, the ID parts, then the name.
TEST_F(Editor, TabFollowsTheFormFromTopToBottom)
{
    open(1);
    choose(dlg->cmbZX, QStringLiteral("[01] 重大专项一"));
    choose(dlg->cmbType, QStringLiteral("项目"));
    // Stands in for Tab: it walks the focus chain past disabled, hidden or unfocusable widgets,
    // and stops on `w` itself if the chain wraps around.
    const auto nextFrom = [](QWidget* w) {
        QWidget* next = w->nextInFocusChain();
        while (next != w && (!next->isEnabled() || !next->isVisible() || next->focusPolicy() == Qt::NoFocus))
            next = next->nextInFocusChain();
        return next;
    };
    EXPECT_EQ(nextFrom(dlg->cmbZX), dlg->cmbType);
    EXPECT_EQ(nextFrom(dlg->cmbType), dlg->edtYear);
    // At the project level the topic, sub-topic and work-package codes are disabled, so Tab goes
    // from the project code straight to the name.
    EXPECT_EQ(nextFrom(dlg->edtXMCode), dlg->edtProjName); // topic codes are disabled for a project
    EXPECT_EQ(nextFrom(dlg->edtProjName), dlg->edtOldProjID);
}

// A rename refused because the new ID's report document already exists says so.
TEST_F(Editor, AFailedRenameShowsWhy)
{
    wb->addProject(QStringLiteral("2013ZX01"), QStringLiteral("重大专项一"));
    wb->addProject(QStringLiteral("2013ZX01001"), QStringLiteral("项目"));
    // Each project gets an "N" document. Renaming 2013ZX01001 to 2013ZX01002 would need the second
    // document's file name, which is already taken.
    wb->addDocument(QStringLiteral("N"), QStringLiteral("2013ZX01001"));
    const QString blocker = wb->addDocument(QStringLiteral("N"), QStringLiteral("2013ZX01002"));
    open(2, QStringLiteral("2013ZX01001"));
    dlg->edtXMCode->setText(QStringLiteral("002"));
    prompts.yesNo = {true};
    dlg->btnOK->click();
    // The failure message starts with the failure text and the document path, and names the
    // existing N_2013ZX01002.DOC.
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("修改失败！\n文档["))) << prompts.lastText().toStdString();
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("N_2013ZX01002.DOC]已经存在"))) << prompts.lastText().toStdString();
    EXPECT_TRUE(dlg->isVisible());
    // The failed rename leaves the row under its old ID and the dialog open for another try.
    EXPECT_EQ(wb->count(QStringLiteral("select count(*) from tProjInfo where sProjID='2013ZX01001'")), 1);
}
