#include "DocumentFixture.h"
#include "PrintRouter.h"
#include "ScriptedPrompts.h"
#include "TOfficeControl.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>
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

// The find and insert-table commands of the menus ask through the prompt service: a cancelled
// question changes nothing; an answered one finds the text, or inserts a table of the size asked.
TEST(TOfficeControl, FindAndInsertTableAskThroughPrompts)
{
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    TOfficeControl control;
    control.OpenLocalFile(emptyFile(dir, QStringLiteral("f.DOC")));
    control.editor()->insertPlainText(QStringLiteral("经费结余说明"));
    control.editor()->moveCursor(QTextCursor::Start);
    const auto command = [&](const QString& text) -> QAction* {
        for (QAction* a : control.findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    QAction* find = command(QStringLiteral("查找..."));
    QAction* insertTable = command(QStringLiteral("插入表格..."));
    ASSERT_TRUE(find && insertTable);

    prompts.textInputs = {QStringLiteral("结余"), std::nullopt, QStringLiteral("决算")};
    find->trigger();
    EXPECT_EQ(control.editor()->textCursor().selectedText(), QStringLiteral("结余"));
    find->trigger(); // cancelled
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 0);
    find->trigger(); // not in the document
    EXPECT_EQ(prompts.count(QStringLiteral("askText")), 3);
    EXPECT_EQ(prompts.texts().filter(QStringLiteral("未找到搜索项")).size(), 1);

    const auto tables = [&] {
        QList<QTextTable*> found;
        for (QTextFrame* frame : control.ActiveDocument()->text().rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                found << table;
        return found;
    };
    control.editor()->moveCursor(QTextCursor::End);
    prompts.numberInputs = {std::nullopt, 2, std::nullopt, 4, 5};
    for (int i = 0; i < 3; ++i)
        insertTable->trigger(); // cancelled at the rows, at the columns, then answered
    EXPECT_EQ(prompts.count(QStringLiteral("askNumber")), 5);
    const QList<QTextTable*> inserted = tables();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first()->rows(), 4);
    EXPECT_EQ(inserted.first()->columns(), 5);
}

// Entering and leaving full screen moves the control between windows of different fonts; the
// document keeps its own default font, and a save writes none of the windows' fonts.
TEST(TOfficeControl, FullScreenLeavesTheDocumentFontAlone)
{
    QTemporaryDir dir;
    QWidget host;
    QFont small(QStringLiteral("宋体"));
    small.setPointSize(9);
    host.setFont(small);
    auto* layout = new QVBoxLayout(&host);
    auto* control = new TOfficeControl(&host);
    layout->addWidget(control);
    const QString path = emptyFile(dir, QStringLiteral("N_1.DOC"));
    control->OpenLocalFile(path);
    const QFont opened = control->ActiveDocument()->text().defaultFont();
    EXPECT_EQ(opened.pointSizeF(), ReportDocument::kDefaultFontPointSize);
    for (bool on : {true, false, true, false}) {
        control->setFullScreenMode(on);
        QCoreApplication::processEvents();
        EXPECT_EQ(control->ActiveDocument()->text().defaultFont(), opened) << on;
    }
    EXPECT_FALSE(control->ActiveDocument()->text().isModified());
    control->editor()->insertPlainText(QStringLiteral("正文"));
    control->SaveToLocal();
    ReportDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(QFontInfo(again.text().begin().charFormat().font()).pointSizeF(), ReportDocument::kDefaultFontPointSize);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_FALSE(f.readAll().contains("font-size:9pt"));
}

// A protected document cannot be changed by any path: the menu's and tool bar's undo, redo, cut
// and paste, and the keyboard, wait for the protection to be lifted.
TEST(TOfficeControl, ProtectionCoversEveryEditingCommand)
{
    QTemporaryDir dir;
    TOfficeControl control;
    control.OpenLocalFile(emptyFile(dir, QStringLiteral("u.DOC")));
    control.editor()->insertPlainText(QStringLiteral("已保存的文字"));
    control.Protect(TOfficeControl::wdAllowOnlyReading, QStringLiteral("pw"));
    QGuiApplication::clipboard()->setText(QStringLiteral("粘贴的文字"));
    control.editor()->selectAll();
    QList<QAction*> commands;
    for (QAction* a : control.findChildren<QAction*>())
        if (QStringList{QStringLiteral("撤消"), QStringLiteral("恢复"), QStringLiteral("剪切"), QStringLiteral("粘贴")}.contains(
                a->text()))
            commands << a;
    ASSERT_EQ(commands.size(), 6); // undo and redo in the 编辑 menu and the tool bar, cut and paste in the menu
    for (QAction* a : commands) {
        a->trigger();
        EXPECT_EQ(control.ActiveDocument()->text().toPlainText(), QStringLiteral("已保存的文字")) << a->text().toStdString();
    }
    for (const QKeySequence& key :
         {QKeySequence(QKeySequence::Undo), QKeySequence(QKeySequence::Paste), QKeySequence(QKeySequence::Cut)}) {
        QTest::keySequence(control.editor(), key);
        EXPECT_EQ(control.ActiveDocument()->text().toPlainText(), QStringLiteral("已保存的文字")) << key.toString().toStdString();
    }
    control.UnProtect(QStringLiteral("pw"));
    const auto undo =
        std::find_if(commands.begin(), commands.end(), [](QAction* a) { return a->text() == QStringLiteral("撤消"); });
    (*undo)->trigger();
    EXPECT_TRUE(control.ActiveDocument()->text().toPlainText().isEmpty());
}
