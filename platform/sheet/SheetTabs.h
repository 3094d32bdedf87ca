#pragma once
// The sheet labels under the spreadsheet control: one tab per sheet, the current one raised, arrows
// to scroll when they do not all fit. Only the tabs in view are measured and drawn, so that adding,
// dropping or renaming a tab costs the same with ten sheets or ten thousand (a batch audit's
// findings grid has one per record with findings).

#include <QString>
#include <QWidget>
#include <vector>

class QToolButton;

namespace vantrel::sheet {

class SheetTabs : public QWidget {
    Q_OBJECT
public:
    explicit SheetTabs(QWidget* parent = nullptr);

    int count() const { return int(m_labels.size()); }
    QString tabText(int index) const;
    // The first tab becomes the current one; a tab inserted before the current one moves it on.
    void insertTab(int index, const QString& text);
    int addTab(const QString& text);
    // The tab to the right of a dropped current tab (else the one to its left) becomes current.
    void removeTab(int index);
    // Drops the tabs from `index` on at once, as removeTab of each from the last one back would.
    void removeTabsFrom(int index);
    void setTabText(int index, const QString& text);
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // The area of a tab in view; empty for a tab scrolled out of view.
    QRect tabRect(int index) const;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int tabWidth(int index) const;
    int spaceForTabs(bool arrows) const;
    void scrollTo(int first);
    void ensureShown(int index);
    void layoutShown();
    void setCurrent(int index);

    std::vector<QString> m_labels;
    mutable std::vector<int> m_widths; // measured widths, 0 until a tab is first measured
    int m_current = -1;
    int m_first = 0;            // the first tab in view
    std::vector<QRect> m_shown; // the tabs in view, from m_first on
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
};

} // namespace vantrel::sheet
