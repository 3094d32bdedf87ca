/*
 * Builds a tool bar widget whose one horizontal row takes buttons and the zoom list in the order
 * they are added. finish() then closes the row with a stretch.
 */
#include "WorkspaceToolBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMargins>
#include <QToolButton>

// The bar is created as a child of owner and the row is installed on the bar, so Qt's parent
// ownership frees both along with the owner.
WorkspaceToolBar::WorkspaceToolBar(QWidget* owner, const QMargins& margins)
    : bar_(new QWidget(owner)), row_(new QHBoxLayout(bar_))
{
    bar_->setObjectName(QStringLiteral("ToolBar1"));
    row_->setContentsMargins(margins);
}

QToolButton* WorkspaceToolBar::addButton(const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(bar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumHeight(30);
    row_->addWidget(b);
    return b;
}

QComboBox* WorkspaceToolBar::addZoomList()
{
    auto* zoom = new QComboBox(bar_);
    zoom->setObjectName(QStringLiteral("comboZoom"));
    zoom->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("120%"), QStringLiteral("100%"),
                    QStringLiteral("90%"), QStringLiteral("80%"), QStringLiteral("70%"), QStringLiteral("60%"),
                    QStringLiteral("40%")});
    // The zoom list opens at 100%, not at its first entry of 200%.
    zoom->setCurrentText(QStringLiteral("100%"));
    row_->addWidget(zoom);
    return zoom;
}

void WorkspaceToolBar::finish()
{
    // Call this after the last add. The stretch takes up the leftover width, so the commands stay
    // packed to the left, and any widget added later would sit to the right of the stretch.
    row_->addStretch();
}
