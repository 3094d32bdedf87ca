#pragma once
// The tool bar across the top of the statement and report-text workspaces: one row of named tool
// buttons, each with its caption and hint, and the zoom list among them. Each workspace lists its
// own commands in its own order; this builds the row they stand in.

#include <QString>

class QComboBox;
class QHBoxLayout;
class QMargins;
class QToolButton;
class QWidget;

class WorkspaceToolBar {
public:
    // Creates the bar "ToolBar1" as a child of `owner`, its row laid out within `margins`.
    WorkspaceToolBar(QWidget* owner, const QMargins& margins);

    QWidget* widget() const { return bar_; }

    // Appends a tool button named `name`, captioned `text`, with `hint` as its tool tip.
    QToolButton* addButton(const char* name, const QString& text, const QString& hint);
    // Appends the zoom list "comboZoom": 200% down to 40%, 100% chosen.
    QComboBox* addZoomList();
    // Ends the row: the space right of the last command stays empty.
    void finish();

private:
    QWidget* bar_;
    QHBoxLayout* row_;
};
