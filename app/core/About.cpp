/*
 * Builds the frameless, fixed-size About dialog: a raised panel holding a painted icon, two bold
 * title labels, contact lines and a button, centred on the primary screen. ensureAbout creates one
 * instance on first call and keeps it in the global pointer; the button only hides the dialog, so
 * later calls reuse the same instance.
 */
#include "About.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TForm_about* Form_about = nullptr;

TForm_about* ensureAbout()
{
    // Created without a parent, so no other widget deletes it along with itself.
    if (!Form_about)
        Form_about = new TForm_about;
    return Form_about;
}

namespace {

QPixmap programIcon()
{
    // Transparent 48×48 pixmap: a rounded square inset 2 px with an 8 px corner radius, and one
    // bold glyph centred over it.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(24, 74, 140));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 44, 44, 8, 8);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(26);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("验"));
    return pm;
}

QLabel* boldLabel(const QString& text, int pixels, QWidget* parent)
{
    // The parent takes ownership of the label.
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(pixels);
    label->setFont(f);
    return label;
}

} // namespace

TForm_about::TForm_about(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form_about"));
    setWindowTitle(QStringLiteral("关于软件"));
    // The fixed size must be set before the move below. With 400×300, rect().center() is
    // (199,149), so a 1920×1080 screen (centre 959,539) places the dialog at (760,390).
    setFixedSize(400, 300);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* icon = new QLabel(panel);
    icon->setPixmap(programIcon());
    auto* lines = new QLabel(QStringLiteral("Morvend软件研究所\n技术支持电话：010-00000000\n传真：010-00000001\n"
                                            "主页：www.morvend.example\n电子邮件：support@morvend.example"),
                             panel);
    Button1 = new QPushButton(QStringLiteral("退             出"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(boldLabel(QStringLiteral("Orvane结题财务验收管理系统\nV2.0"), 16, panel), 0, Qt::AlignHCenter);
    layout->addWidget(boldLabel(QStringLiteral("V2.0   2016/12/26  Build:2.0.0.0"), 15, panel), 0, Qt::AlignHCenter);
    layout->addWidget(lines, 0, Qt::AlignHCenter);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    auto* outer = new QVBoxLayout(this);
    // Zero margins let the panel fill the whole frameless dialog.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    connect(Button1, &QPushButton::clicked, this, &TForm_about::Button1Click);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Hides instead of deleting, so Form_about stays valid for the next show.
void TForm_about::Button1Click() { hide(); }
