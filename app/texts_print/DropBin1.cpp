#include "DropBin1.h"

#include "IniFile.h"
#include "ProgramFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDropBin1* frmDropBin1 = nullptr;

TfrmDropBin1::TfrmDropBin1(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmDropBin1"));
    setFixedSize(397, 142);
    setStyleSheet(QStringLiteral("QDialog { background: #c0c0c0; }"));
    auto* group = new QGroupBox(this);
    auto* lines = new QVBoxLayout(group);
    lines->setSpacing(2);
    auto boldLabel = [group](const QString& text) {
        auto* l = new QLabel(text, group);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lines->addWidget(boldLabel(QStringLiteral("操作时请注意：")));
    auto* first = new QHBoxLayout;
    first->setSpacing(2);
    first->addWidget(boldLabel(QStringLiteral(" 1、单击上方的")));
    // The picture of the 编辑 button fills the gap; its caption stands on it when the picture is missing.
    auto* face = new QLabel(group);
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
    CheckBox1 = new QCheckBox(QStringLiteral("下次不再显示"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setStyleSheet(QStringLiteral("color: #ffff00;"));
    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(group);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TfrmDropBin1::Button1Click);
}

void TfrmDropBin1::Button1Click()
{
    vantrel::IniFile ini(programPath(QStringLiteral("Setup.ini")));
    ini.writeString(QStringLiteral("bTipShow"), QStringLiteral("IFShow1"), CheckBox1->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    hide();
}

// The borderless window is dragged by its body.
void TfrmDropBin1::mousePressEvent(QMouseEvent* event) { dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft(); }
void TfrmDropBin1::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
}

bool textTipShowEnabled()
{
    vantrel::IniFile ini(programPath(QStringLiteral("Setup.ini")));
    return ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow1"), QStringLiteral("1")) == QStringLiteral("1");
}

void showTextTip(int exitButtonLeft)
{
    if (!textTipShowEnabled())
        return;
    if (!frmDropBin1)
        frmDropBin1 = new TfrmDropBin1;
    frmDropBin1->move(exitButtonLeft + 100, 50);
    frmDropBin1->show();
}

void hideTextTip()
{
    if (frmDropBin1)
        frmDropBin1->hide();
}
