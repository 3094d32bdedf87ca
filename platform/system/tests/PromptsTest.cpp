#include "Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// A message raised while a modal dialog is open belongs to that dialog, also in the moment after
// another box closed when no window is active: otherwise it opens behind a dialog that stays on top.
TEST(PromptParent, ModalDialogOnTopOwnsTheMessages)
{
    QWidget main;
    main.show();
    QDialog dialog(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show(); // no events processed: the window system has not activated it yet
    EXPECT_EQ(vantrel::promptParent(), &dialog);
    dialog.hide();
    EXPECT_NE(vantrel::promptParent(), &dialog);
}

// A short message keeps the whole caption readable: the box is as wide as its bold title plus the
// title bar's window icon and three buttons.
TEST(DesktopPrompts, ShortMessageBoxIsAsWideAsItsCaption)
{
    const QString title = QStringLiteral("一个相当长的系统标题 Financial Acceptance V2.0");
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        needed = QFontMetrics(bold).horizontalAdvance(title);
        width = box->width();
        box->close();
    });
    vantrel::prompts().message(vantrel::MessageKind::Information, title, QStringLiteral("好"));
    EXPECT_GE(width, needed + 100);
}
