/*
 * Keeps a row of sheet labels, their measured widths and the index of the first tab in view. Every
 * change to the labels, the current tab or the widget's size ends in layoutShown, which lays out
 * rectangles from that first tab on only until the bar is full, and shows two scroll arrows when
 * not every tab fits. A width is measured once per label and kept until the label changes, so a
 * layout measures only the tabs it walks over. setCurrent scrolls to the new current tab through
 * ensureShown before it emits currentChanged, and painting and clicks use only the rectangles
 * layoutShown left.
 */
#include "SheetTabs.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace vantrel::sheet {

namespace {
constexpr int kTextPadding = 12; // on either side of a label
constexpr int kMinTabWidth = 40;
constexpr int kArrowWidth = 18;
} // namespace

SheetTabs::SheetTabs(QWidget* parent) : QWidget(parent)
{
    const auto arrow = [this](Qt::ArrowType type, int step) {
        auto* b = new QToolButton(this);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        // Each arrow moves the first tab in view by one, repeating while held; scrollTo clamps the
        // result, so the view stops at either end.
        connect(b, &QToolButton::clicked, this, [this, step] { scrollTo(m_first + step); });
        return b;
    };
    m_left = arrow(Qt::LeftArrow, -1);
    m_right = arrow(Qt::RightArrow, 1);
}

QString SheetTabs::tabText(int index) const
{
    return index >= 0 && index < count() ? m_labels[std::size_t(index)] : QString();
}

void SheetTabs::insertTab(int index, const QString& text)
{
    index = std::clamp(index, 0, count());
    m_labels.insert(m_labels.begin() + index, text);
    // A zero width marks the new label as unmeasured; tabWidth measures it when a layout first
    // reaches it.
    m_widths.insert(m_widths.begin() + index, 0);
    // Keeps the same tabs in view when the new one lands before them.
    if (count() > 1 && index < m_first)
        ++m_first;
    // The first tab inserted becomes current, which also lays out and emits currentChanged(0).
    if (count() == 1) {
        setCurrent(0);
        return;
    }
    // The current sheet keeps its tab under the shifted index; no currentChanged is emitted for
    // this.
    if (index <= m_current)
        ++m_current;
    layoutShown();
}

int SheetTabs::addTab(const QString& text)
{
    insertTab(count(), text);
    return count() - 1;
}

void SheetTabs::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_labels.erase(m_labels.begin() + index);
    m_widths.erase(m_widths.begin() + index);
    if (index < m_first)
        --m_first;
    m_first = std::clamp(m_first, 0, std::max(0, count() - 1));
    if (index == m_current) {
        m_current = -1;
        // The tab that slid into the dropped place becomes current, or the new last one: with
        // three tabs and current tab 2 dropped, min(2, 1) makes tab 1 current. currentChanged is
        // emitted even when the number stays the same.
        setCurrent(count() == 0 ? -1 : std::min(index, count() - 1));
        return;
    }
    if (index < m_current)
        --m_current;
    layoutShown();
}

void SheetTabs::removeTabsFrom(int index)
{
    if (index < 0 || index >= count())
        return;
    m_labels.resize(std::size_t(index));
    m_widths.resize(std::size_t(index));
    // m_first may point past the new end; this pulls it back to the last tab left, or 0 when none
    // remain.
    m_first = std::clamp(m_first, 0, std::max(0, count() - 1));
    if (m_current >= index) {
        m_current = -1;
        // The last tab left becomes current, or -1 when index was 0 and nothing is left.
        setCurrent(count() - 1);
        return;
    }
    layoutShown();
}

void SheetTabs::setTabText(int index, const QString& text)
{
    if (index < 0 || index >= count() || m_labels[std::size_t(index)] == text)
        return;
    m_labels[std::size_t(index)] = text;
    // The old width no longer fits the new text, so it is measured again.
    m_widths[std::size_t(index)] = 0;
    layoutShown();
}

void SheetTabs::setCurrentIndex(int index)
{
    if (index >= 0 && index < count() && index != m_current)
        setCurrent(index);
}

void SheetTabs::setCurrent(int index)
{
    m_current = index;
    if (index >= 0)
        ensureShown(index);
    else
        layoutShown();
    emit currentChanged(index);
}

QRect SheetTabs::tabRect(int index) const
{
    const int k = index - m_first;
    return k >= 0 && k < int(m_shown.size()) ? m_shown[std::size_t(k)] : QRect();
}

int SheetTabs::tabWidth(int index) const
{
    int& w = m_widths[std::size_t(index)];
    if (w == 0)
        w = std::max(kMinTabWidth, fontMetrics().horizontalAdvance(m_labels[std::size_t(index)]) + 2 * kTextPadding);
    return w;
}

int SheetTabs::spaceForTabs(bool arrows) const
{
    return std::max(0, width() - (arrows ? 2 * kArrowWidth : 0));
}

void SheetTabs::scrollTo(int first)
{
    m_first = std::clamp(first, 0, std::max(0, count() - 1));
    layoutShown();
}

// Scrolls as little as needed to show the whole tab (it alone when it is wider than the bar). Only
// the tabs between the first in view and this one are measured.
void SheetTabs::ensureShown(int index)
{
    // Arrows are assumed, so the tab is in view even when the layout does show them.
    const int space = spaceForTabs(true);
    if (index < m_first) {
        m_first = index;
    } else {
        int right = 0;
        int i = m_first;
        // Adds widths from the first tab in view; stopping before the target or passing the space
        // means the target does not end inside the bar.
        for (; i <= index && right <= space; ++i)
            right += tabWidth(i);
        if (i <= index || right > space) {
            int first = index;
            int used = tabWidth(index);
            // Puts the target at the right end, pulling in earlier tabs while they fit whole:
            // space 200, widths 60, index 7 gives first 5 (180 used), as one more would make 240.
            while (first > 0 && used + tabWidth(first - 1) <= space)
                used += tabWidth(--first);
            m_first = first;
        }
    }
    layoutShown();
}

// The tabs in view from the first one on, and the arrows when not every tab is in view.
void SheetTabs::layoutShown()
{
    // All tabs fit only when the view starts at tab 0 and their widths add up to no more than the
    // whole width; the loop stops at the first overflow.
    bool all = m_first == 0;
    if (all) {
        int right = 0;
        for (int i = 0; i < count() && all; ++i) {
            right += tabWidth(i);
            all = right <= width();
        }
    }
    const int space = spaceForTabs(!all);
    m_shown.clear();
    int x = 0;
    // The last rectangle may reach past the space; paintEvent clips it at the arrows.
    for (int i = m_first; i < count() && x < space; ++i) {
        const int w = tabWidth(i);
        m_shown.emplace_back(x, 0, w, height());
        x += w;
    }
    m_left->setVisible(!all);
    m_right->setVisible(!all);
    if (!all) {
        m_left->setGeometry(space, 0, kArrowWidth, height());
        m_right->setGeometry(space + kArrowWidth, 0, kArrowWidth, height());
        m_left->setEnabled(m_first > 0);
        // The right arrow stays usable while tabs follow the last one in view or that last one is
        // cut off.
        m_right->setEnabled(m_first + int(m_shown.size()) < count() || x > space);
    }
    update();
}

void SheetTabs::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    p.setClipRect(0, 0, spaceForTabs(m_left->isVisible()), height());
    for (std::size_t k = 0; k < m_shown.size(); ++k) {
        const int index = m_first + int(k);
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedSouth;
        opt.rect = m_shown[k];
        opt.text = m_labels[std::size_t(index)];
        // The position goes by the tab's place among all tabs, not among those in view.
        opt.position = count() == 1           ? QStyleOptionTab::OnlyOneTab
                       : index == 0           ? QStyleOptionTab::Beginning
                       : index == count() - 1 ? QStyleOptionTab::End
                                              : QStyleOptionTab::Middle;
        if (index == m_current)
            opt.state |= QStyle::State_Selected;
        p.drawControl(QStyle::CE_TabBarTab, opt);
    }
}

void SheetTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (std::size_t k = 0; k < m_shown.size(); ++k)
        if (m_shown[k].contains(event->position().toPoint())) {
            // Only tabs in view can be hit; setCurrentIndex ignores a click on the current tab.
            setCurrentIndex(m_first + int(k));
            return;
        }
}

void SheetTabs::wheelEvent(QWheelEvent* event)
{
    // Vertical wheel steps are used, else horizontal ones; any step up or left shows one earlier
    // tab, down or right one later.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta != 0)
        scrollTo(m_first + (delta > 0 ? -1 : 1));
}

void SheetTabs::resizeEvent(QResizeEvent*)
{
    layoutShown();
}

} // namespace vantrel::sheet
