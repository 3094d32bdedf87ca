/*
 * Builds the tip window that tells the user to press 编辑 before writing the budget text, and shows
 * or hides one shared instance of it. The constructor passes TTipWindow the window name, size, the
 * setting key IFShow1 and the checkbox name, then fills the content box with bold lines and a
 * button picture. showTextTip creates the instance on first use and positions it; hideTextTip only
 * hides it.
 */
#include "DropBin1.h"

#include "ProgramFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The single instance, null until showTextTip first needs it; hideTextTip does nothing while it is
// null.
TfrmDropBin1* frmDropBin1 = nullptr;

TfrmDropBin1::TfrmDropBin1(QWidget* parent)
    : TTipWindow(QStringLiteral("frmDropBin1"), QSize(397, 142), QStringLiteral("IFShow1"), QStringLiteral("CheckBox1"), parent)
{
    CheckBox1 = checkBox();
    CheckBox1->setStyleSheet(QStringLiteral("color: #ffff00;"));
    frameLayout()->setContentsMargins(6, 4, 6, 4);
    QVBoxLayout* lines = contentLines();
    lines->setSpacing(2);
    lines->addWidget(boldLabel(QStringLiteral("操作时请注意：")));
    auto* first = new QHBoxLayout;
    first->setSpacing(2);
    first->addWidget(boldLabel(QStringLiteral(" 1、单击上方的")));
    // The picture of the 编辑 button fills the gap; its caption stands on it when the picture is missing.
    auto* face = new QLabel(contentBox());
    face->setObjectName(QStringLiteral("imgEdit"));
    const QString picture = programPath(QStringLiteral("Image/tipedit.bmp"));
    if (QFile::exists(picture))
        face->setPixmap(QPixmap(picture));
    else {
        face->setText(QStringLiteral("编辑"));
        face->setFrameShape(QFrame::Panel);
        face->setFrameShadow(QFrame::Raised);
    }
    first->addWidget(face);
    first->addWidget(boldLabel(QStringLiteral("编辑按钮，才能填写预算说明内容；")));
    first->addStretch();
    lines->addLayout(first);
    lines->addWidget(boldLabel(QStringLiteral(" 2、在Word 2003以上版本环境下，说明才能正常填写。")));
}

bool textTipShowEnabled() { return TTipWindow::tipEnabled(QStringLiteral("IFShow1")); }

void showTextTip(const QWidget* exitButton)
{
    if (!textTipShowEnabled())
        return;
    // Created once here and then reused, so the checkbox state and position logic live in one
    // window.
    if (!frmDropBin1)
        frmDropBin1 = new TfrmDropBin1;
    // E.g. a 关闭 button whose left edge is at global x 900 puts the tip at (1000, 50).
    frmDropBin1->showAt(QPoint(exitButton->mapToGlobal(QPoint(0, 0)).x() + 100, 50), exitButton);
}

void hideTextTip()
{
    if (frmDropBin1)
        frmDropBin1->hide();
}
