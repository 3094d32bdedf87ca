#include "DropBin.h"

#include "IniFile.h"
#include "ProgramFolder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDropBin* frmDropBin = nullptr;

TfrmDropBin::TfrmDropBin(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmDropBin"));
    setFixedSize(321, 178);
    setStyleSheet(QStringLiteral("QDialog { background: #c0c0c0; }"));
    auto* group = new QGroupBox(this);
    auto* lines = new QVBoxLayout(group);
    auto boldLabel = [group](const QString& text) {
        auto* l = new QLabel(text, group);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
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
        auto* face = new QLabel(QString::fromUtf8(step.face), group);
        face->setFrameShape(QFrame::Panel);
        face->setFrameShadow(QFrame::Raised);
        face->setAlignment(Qt::AlignCenter);
        face->setMinimumWidth(22);
        row->addWidget(face);
        row->addWidget(boldLabel(step.after));
        row->addStretch();
        lines->addLayout(row);
    }
    chkBox1 = new QCheckBox(QStringLiteral("下次不再显示"), this);
    chkBox1->setObjectName(QStringLiteral("chkBox1"));
    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TfrmDropBin::Button1Click);
}

void TfrmDropBin::Button1Click()
{
    vantrel::IniFile ini(programPath(QStringLiteral("Setup.ini")));
    ini.writeString(QStringLiteral("bTipShow"), QStringLiteral("IFShow"), chkBox1->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    hide();
}

// The borderless window is dragged by its body.
void TfrmDropBin::mousePressEvent(QMouseEvent* event) { dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft(); }
void TfrmDropBin::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
}

bool tipShowEnabled()
{
    vantrel::IniFile ini(programPath(QStringLiteral("Setup.ini")));
    return ini.readString(QStringLiteral("bTipShow"), QStringLiteral("IFShow"), QStringLiteral("1")) == QStringLiteral("1");
}

void TipShow(int exitButtonLeft)
{
    if (!tipShowEnabled())
        return;
    if (!frmDropBin)
        frmDropBin = new TfrmDropBin;
    frmDropBin->move(exitButtonLeft + 100, 50);
    frmDropBin->show();
}

void hideDropBin()
{
    if (frmDropBin)
        frmDropBin->hide();
}
