/*
 * Builds the icon legend dialog: a group box with one row per tree icon, the 16×16 picture beside
 * its meaning, and a close button below. One instance at most is reachable through frmPicInfo:
 * ensurePicInfo creates it on demand, and the destructor clears the pointer when the dialog
 * deletes itself on close, so the next call builds a fresh one.
 */
#include "PicInfo.h"

#include "TreeIcons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmPicInfo* frmPicInfo = nullptr;

TfrmPicInfo::TfrmPicInfo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPicInfo"));
    // Closing deletes the dialog, and the destructor then resets frmPicInfo so ensurePicInfo never
    // hands out a freed window.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(245, 162);
    auto* group = new QGroupBox(QStringLiteral("图标释义"), this);
    auto* grid = new QGridLayout(group);
    const std::pair<int, QString> rows[] = {{TreeIconSummary, QStringLiteral("表示汇总层数据")},
                                            {TreeIconBase, QStringLiteral("表示基层本级数据")},
                                            {TreeIconBaseYear, QStringLiteral("表示基层分年度数据")},
                                            {TreeIconReported, QStringLiteral("表示数据已经上报")}};
    int r = 0;
    for (const auto& [icon, text] : rows) {
        auto* pic = new QLabel(group);
        pic->setPixmap(treeIcon(icon).pixmap(16, 16));
        grid->addWidget(pic, r, 0);
        grid->addWidget(new QLabel(text, group), r, 1);
        ++r;
    }
    cmdCancel = new QPushButton(QStringLiteral("关闭"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmPicInfo::cmdCancelClick);
    // Runs after setFixedSize, so rect() already has the final 245×162 size that the centring
    // uses.
    FormCreate();
}

TfrmPicInfo::~TfrmPicInfo()
{
    // Only the registered instance clears the pointer; deleting any other dialog of this class
    // leaves frmPicInfo alone.
    if (frmPicInfo == this)
        frmPicInfo = nullptr;
}

void TfrmPicInfo::FormCreate()
{
    setWindowTitle(QStringLiteral("图标释义"));
    // Without a primary screen the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmPicInfo::cmdCancelClick() { close(); } // Esc rejects the dialog, which closes it too

TfrmPicInfo* ensurePicInfo(QWidget* parent)
{
    if (!frmPicInfo)
        frmPicInfo = new TfrmPicInfo(parent);
    return frmPicInfo;
}
