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
