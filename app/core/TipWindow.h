#pragma once
// The frame of the small tip windows of the workspaces: a borderless stay-on-top window dragged by
// its body, a group box for the tip text, the "下次不再显示" check box and 关闭, which writes the
// window's Setup.ini [bTipShow] key ("0" when the box is checked, else "1") and hides the window.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Where a window of `size` goes that is to open at `wanted`: there when it lies wholly inside
// `available` (a screen's area for windows), else moved left or up (right or down) just enough to
// lie inside it; a window larger than the area keeps to its left or top edge.
QPoint placeInside(QPoint wanted, QSize size, const QRect& available);

class TTipWindow : public QDialog {
    Q_OBJECT
public:
    // `iniKey` is the key under [bTipShow]; `checkName` the object name of the check box.
    TTipWindow(const QString& objectName, QSize size, const QString& iniKey, const QString& checkName,
               QWidget* parent = nullptr);
    QPushButton* Button1;
    void Button1Click();

    // Setup.ini [bTipShow] `iniKey` is "1" (the default).
    static bool tipEnabled(const QString& iniKey);
    // Shows the tip at `wanted` (screen coordinates) where it lies wholly inside the available area
    // of the screen that shows `anchor`, else as near to it as it does (placeInside).
    void showAt(QPoint wanted, const QWidget* anchor);

protected:
    // A bold label inside the group box; the subclass lays the tip text out in contentLines().
    QLabel* boldLabel(const QString& text);
    QGroupBox* contentBox() const { return group_; }
    QVBoxLayout* contentLines() const { return lines_; }
    QVBoxLayout* frameLayout() const { return layout_; }
    QCheckBox* checkBox() const { return check_; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString iniKey_;
    QGroupBox* group_;
    QVBoxLayout* lines_;
    QVBoxLayout* layout_;
    QCheckBox* check_;
    QPoint dragOffset_;
};
