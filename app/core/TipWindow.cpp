/*
 * Builds the frame of a tip window and keeps its show-or-hide choice in Setup.ini. The constructor
 * puts the group box above a row holding the check box, a stretch and the 关闭 button. Button1Click
 * writes the choice and hides the window, and tipEnabled reads the choice back so a caller can
 * decide whether to show the tip at all. showAt clamps the window onto the anchor's screen through
 * placeInside, and the two mouse handlers move the window, which has no title bar.
 */
#include "TipWindow.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TTipWindow::TTipWindow(const QString& objectName, QSize size, const QString& iniKey, const QString& checkName,
                       QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), iniKey_(iniKey)
{
    setObjectName(objectName);
    setFixedSize(size);
    setStyleSheet(QStringLiteral("QDialog { background: #c0c0c0; }"));
    group_ = new QGroupBox(this);
    lines_ = new QVBoxLayout(group_);
    check_ = new QCheckBox(QStringLiteral("下次不再显示"), this);
    check_->setObjectName(checkName);
    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    layout_ = new QVBoxLayout(this);
    layout_->addWidget(group_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(check_);
    bottom->addStretch();
    bottom->addWidget(Button1);
    layout_->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TTipWindow::Button1Click);
}

QLabel* TTipWindow::boldLabel(const QString& text)
{
    auto* l = new QLabel(text, group_);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void TTipWindow::Button1Click()
{
    vantrel::IniFile ini(programPath(QStringLiteral("Setup.ini")));
    QString error;
    // A checked box means "do not show next time", so it stores "0", and tipEnabled treats only
    // "1" as shown. A failed write is reported, but the window still hides.
    if (!ini.writeString(QStringLiteral("bTipShow"), iniKey_, check_->isChecked() ? QStringLiteral("0") : QStringLiteral("1"),
                         &error))
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, error);
    hide();
}

bool TTipWindow::tipEnabled(const QString& iniKey)
{
    vantrel::IniFile ini(programPath(QStringLiteral("Setup.ini")));
    // A missing key reads as "1", so a tip keeps showing until the user ticks the box once.
    return ini.readString(QStringLiteral("bTipShow"), iniKey, QStringLiteral("1")) == QStringLiteral("1");
}

QPoint placeInside(QPoint wanted, QSize size, const QRect& available)
{
    // Clamps one axis. min pulls the far edge back inside, then max pushes the near edge in and
    // wins when the window is too large. For example, at=900, length=300, first=0, room=1000 gives
    // min(900,700)=700 and max(0,700)=700. With length=1200 it gives min(900,-200)=-200 and
    // max(0,-200)=0.
    const auto within = [](int at, int length, int first, int room) {
        return std::max(first, std::min(at, first + room - length));
    };
    return {within(wanted.x(), size.width(), available.left(), available.width()),
            within(wanted.y(), size.height(), available.top(), available.height())};
}

void TTipWindow::showAt(QPoint wanted, const QWidget* anchor)
{
    // Falls back to the primary screen when there is no anchor or the anchor has no screen. With
    // no screen at all, the window goes to wanted unclamped.
    const QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    move(screen ? placeInside(wanted, frameGeometry().size(), screen->availableGeometry()) : wanted);
    show();
}

// The borderless window is dragged by its body.
void TTipWindow::mousePressEvent(QMouseEvent* event) { dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft(); }
// Moves only while the left button is held. The offset taken at the press keeps the grabbed point
// under the cursor.
void TTipWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
}
