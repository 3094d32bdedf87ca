#include "About.h"
#include "PicInfo.h"
#include "Progress.h"
#include "ProjectPanel.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "TestProgramFolder.h"
#include "TipWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ProgressWindow, HidingDoesNotStopTheOperationAndTheOwnerIsLockedMeanwhile)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    folder.start();
    EXPECT_EQ(frmProgress->windowTitle(), gsSystemTitle);
    EXPECT_FALSE(frmProgress->isVisible());
    QWidget owner;
    {
        ProgressRun run(QStringLiteral("正在读入[表2]表数据..."), 4, &owner);
        EXPECT_TRUE(frmProgress->isVisible());
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_EQ(frmProgress->lblCaption->text(), QStringLiteral("正在读入[表2]表数据..."));
        run.step();
        frmProgress->Button1->click();
        EXPECT_FALSE(frmProgress->isVisible());
        run.step();
        run.step(QStringLiteral("正在保存..."));
        EXPECT_EQ(frmProgress->Gauge1->value(), 3);
        EXPECT_EQ(frmProgress->Gauge1->maximum(), 4);
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(frmProgress->isVisible());
    frmProgress->Gauge1->setValue(3);
    frmProgress->Timer1Timer();
    frmProgress->Timer1Timer();
    EXPECT_EQ(frmProgress->Gauge1->value(), 4);
}

// The runs of a batch, each with its own caption, share one shown window: a hold keeps it up from
// one run to the next and hides it when the batch ends.
TEST(ProgressWindow, AHoldKeepsTheWindowUpBetweenRuns)
{
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    folder.start();
    {
        const ProgressHold hold;
        for (const QString& caption : {QStringLiteral("正在审核数据关系,请稍候..."), QStringLiteral("正在审核特殊数据关系...")}) {
            ProgressRun run(caption, 3);
            EXPECT_TRUE(frmProgress->isVisible());
            EXPECT_EQ(frmProgress->lblCaption->text(), caption);
            run.step();
        }
        EXPECT_TRUE(frmProgress->isVisible());
    }
    EXPECT_FALSE(frmProgress->isVisible());
}

TEST(IconLegend, OneInstanceWhileOpenAndANewOneAfterClosing)
{
    TfrmPicInfo* first = ensurePicInfo();
    first->show();
    EXPECT_EQ(ensurePicInfo(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("图标释义"));
    EXPECT_EQ(first->findChildren<QLabel*>().size(), 8);
    first->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmPicInfo, nullptr);
    TfrmPicInfo* second = ensurePicInfo();
    EXPECT_NE(second, nullptr);
    delete second;
    EXPECT_EQ(frmPicInfo, nullptr);
}

TEST(AboutBox, KeepsItsSizeAndHidesOnItsButton)
{
    TForm_about about;
    about.show();
    EXPECT_EQ(about.size(), QSize(400, 300));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于软件"));
    about.Button1->click();
    EXPECT_FALSE(about.isVisible());
    about.show();
    EXPECT_TRUE(about.isVisible());
}

// The project-ID edits of the workspaces and the administration window type upper case; a letter
// typed inside the text lands where the cursor was and the cursor moves on past it.
TEST(ProjectIdEdit, TypesUpperCaseWhereTheCursorIs)
{
    QLineEdit edit;
    typeUpperCase(&edit);
    QTest::keyClicks(&edit, QStringLiteral("zx01"));
    EXPECT_EQ(edit.text(), QStringLiteral("ZX01"));
    edit.setCursorPosition(2);
    QTest::keyClicks(&edit, QStringLiteral("b"));
    EXPECT_EQ(edit.text(), QStringLiteral("ZXB01"));
    EXPECT_EQ(edit.cursorPosition(), 3);
}

// A tip keeps the place asked for where it fits, and is moved left or up just enough to lie inside
// the screen's available area where it does not: on a 1024 x 768 screen, the statements' tip (321 x
// 178) asked at 关闭's left + 100 = 1024 and the report text's (397 x 142) asked at 879.
TEST(TipWindow, APlaceOffTheScreenMovesJustInside)
{
    const QRect screen(0, 0, 1024, 768);
    const struct Case {
        QPoint wanted;
        QSize size;
        QRect available;
        QPoint placed;
    } cases[] = {
        {{1024, 50}, {321, 178}, screen, {703, 50}},
        {{879, 50}, {397, 142}, screen, {627, 50}},
        {{600, 50}, {321, 178}, screen, {600, 50}},                      // fits: the place asked for
        {{703, 590}, {321, 178}, screen, {703, 590}},                    // touches the corner, inside
        {{900, 700}, {321, 178}, screen, {703, 590}},                    // off to the right and below
        {{1024, 50}, {321, 178}, QRect(0, 60, 1024, 668), {703, 60}},    // a panel at the top
        {{-40, 50}, {321, 178}, QRect(1024, 0, 1280, 1024), {1024, 50}}, // a second screen on the right
        {{100, 50}, {1100, 178}, screen, {0, 50}},                       // wider than the screen: its left edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeInside(c.wanted, c.size, c.available), c.placed) << c.wanted.x() << "," << c.wanted.y();
}
