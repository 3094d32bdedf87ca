#include "Prompts.h"

#include <QDialog>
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
