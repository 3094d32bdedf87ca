#include "DocumentFixture.h"
#include "PrintRouter.h"
#include "ScriptedPrompts.h"
#include "TOfficeControl.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::document;

namespace {

QString emptyFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile(path).open(QIODevice::WriteOnly);
    return path;
}

} // namespace

// Protecting twice needs an unprotect between; unprotect with the password can be repeated; a
// wrong password leaves the document protected. Read-only blocks typing.
TEST(TOfficeControl, ProtectionIsRepeatableAndReadOnly)
{
    QTemporaryDir dir;
    TOfficeControl control;
    EXPECT_THROW(control.ProtectionType(), std::runtime_error);
    control.OpenLocalFile(emptyFile(dir, QStringLiteral("a.DOC")));
    EXPECT_EQ(control.ProtectionType(), -1);
    for (int round = 0; round < 2; ++round) {
        control.Protect(3, QStringLiteral("pw"));
        EXPECT_EQ(control.ProtectionType(), 3);
        EXPECT_TRUE(control.editor()->isReadOnly());
        EXPECT_THROW(control.UnProtect(QStringLiteral("wrong")), std::runtime_error);
        EXPECT_EQ(control.ProtectionType(), 3);
        control.editor()->setFocus();
        QTest::keyClicks(control.editor(), QStringLiteral("abc"));
        EXPECT_TRUE(control.ActiveDocument()->text().toPlainText().isEmpty());
        control.UnProtect(QStringLiteral("pw"));
        control.UnProtect(QStringLiteral("pw"));
        EXPECT_EQ(control.ProtectionType(), -1);
    }
    QTest::keyClicks(control.editor(), QStringLiteral("abc"));
    EXPECT_EQ(control.ActiveDocument()->text().toPlainText(), QStringLiteral("abc"));
}

// The screen-mode event tells of the user leaving full screen, never of the program doing it.
TEST(TOfficeControl, ScreenModeEventOnlyWhenTheUserLeaves)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* control = new TOfficeControl(&host);
    layout->addWidget(control);
    QSignalSpy spy(control, &TOfficeControl::OnScreenModeChanged);
    control->setFullScreenMode(true);
    EXPECT_TRUE(control->isWindow());
    control->setFullScreenMode(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(control->parentWidget(), &host);
    control->setFullScreenMode(true);
    QTest::keyClick(control->editor(), Qt::Key_Escape);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(control->FullScreenMode());
    EXPECT_EQ(control->parentWidget(), &host);
}

// A preview with footer and watermark followed by editing and saving writes neither into the file.
TEST(TOfficeControl, DecorationsNeverReachTheFile)
{
    ScriptedPrompts prompts;
    PrintRouter::instance().setTarget(PrintTargetKind::Recording);
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = emptyFile(dir, QStringLiteral("P_1.DOC"));
    control.OpenLocalFile(path);
    control.editor()->insertPlainText(QStringLiteral("正文"));
    QImage mark(50, 50, QImage::Format_RGB32);
    mark.fill(Qt::gray);
    mark.save(dir.filePath(QStringLiteral("bg.bmp")));
    control.setPageDecorations(decorationsFor(0, QStringLiteral("未上报文本"), dir.filePath(QStringLiteral("bg.bmp"))));
    control.PrintPreview();
    EXPECT_TRUE(control.PrintOut());
    control.editor()->insertPlainText(QStringLiteral("补充"));
    control.SaveToLocal();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QString content = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("正文补充")));
    EXPECT_FALSE(content.contains(QStringLiteral("非上报报表")));
    EXPECT_FALSE(content.contains(QStringLiteral("data:image")));
    PrintRouter::instance().setTarget(PrintTargetKind::SystemPrinter);
}

// The editing commands: tables grow and shrink, undo reverts, find finds Chinese text.
TEST(TOfficeControl, TablesUndoAndFind)
{
    QTemporaryDir dir;
    TOfficeControl control;
    control.OpenLocalFile(emptyFile(dir, QStringLiteral("t.DOC")));
    QTextTable* table = control.insertTable(2, 2);
    ASSERT_NE(table, nullptr);
    control.editor()->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    control.insertTableRow();
    control.insertTableColumn();
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    control.removeTableRow();
    control.editor()->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    control.removeTableColumn();
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    control.editor()->moveCursor(QTextCursor::End);
    control.editor()->insertPlainText(QStringLiteral("经费结余说明"));
    EXPECT_TRUE(control.findText(QStringLiteral("结余")));
    EXPECT_EQ(control.editor()->textCursor().selectedText(), QStringLiteral("结余"));
    control.editor()->undo();
    EXPECT_FALSE(control.ActiveDocument()->text().toPlainText().contains(QStringLiteral("结余")));
    // Read-only: the commands change nothing.
    control.Protect(3, QString());
    EXPECT_EQ(control.insertTable(1, 1), nullptr);
}
