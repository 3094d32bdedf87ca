/*
 * A tip window that explains the append, insert and delete row buttons of a floating sheet, each
 * with a raised label showing that button's face. It is built on first use and then kept, with
 * hideDropBin hiding it. Whether it shows depends on the "IFShow" setting through
 * TTipWindow::tipEnabled, and chkBox1 is the base window's check box.
 */
#include "DropBin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Created on the first TipShow and reused after that.
TfrmDropBin* frmDropBin = nullptr;

TfrmDropBin::TfrmDropBin(QWidget* parent)
    : TTipWindow(QStringLiteral("frmDropBin"), QSize(321, 178), QStringLiteral("IFShow"), QStringLiteral("chkBox1"), parent)
{
    chkBox1 = checkBox();
    QVBoxLayout* lines = contentLines();
    lines->addWidget(boldLabel(QStringLiteral("该表页为可变报表")));
    // Each gap of the numbered lines shows the face of the tool bar button it names.
    const struct {
        const char* face;
        QString before;
        QString after;
    } steps[] = {{"追加表行", QStringLiteral(" 1、单击"), QStringLiteral("追加表行按钮可新追加空行；")},
                 {"＋", QStringLiteral(" 2、单击"), QStringLiteral("插入表行按钮可插入新行；")},
                 {"－", QStringLiteral(" 3、单击"), QStringLiteral("删除表行按钮可删除所选行。")}};
    for (const auto& step : steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(boldLabel(step.before));
        // The faces are narrow string literals, so they are decoded as UTF-8.
        auto* face = new QLabel(QString::fromUtf8(step.face), contentBox());
        face->setFrameShape(QFrame::Panel);
        face->setFrameShadow(QFrame::Raised);
        face->setAlignment(Qt::AlignCenter);
        face->setMinimumWidth(22);
        row->addWidget(face);
        row->addWidget(boldLabel(step.after));
        row->addStretch();
        lines->addLayout(row);
    }
}

bool tipShowEnabled() { return TTipWindow::tipEnabled(QStringLiteral("IFShow")); }

void TipShow(const QWidget* exitButton)
{
    if (!tipShowEnabled())
        return;
    if (!frmDropBin)
        frmDropBin = new TfrmDropBin;
    // Placed 100 pixels right of the button's global left edge, at screen y 50.
    frmDropBin->showAt(QPoint(exitButton->mapToGlobal(QPoint(0, 0)).x() + 100, 50), exitButton);
}

void hideDropBin()
{
    if (frmDropBin)
        frmDropBin->hide();
}
