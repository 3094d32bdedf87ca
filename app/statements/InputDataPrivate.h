#pragma once
// Parts of the statement workspace shared by its source files (one class, several files by concern):
// the busy guard and the texts every handler uses. Not for use outside TfrmInputData.

#include "InputData.h"

#include <QString>

namespace statement_workspace {
inline const QString kCaller = QStringLiteral("TfrmInputData");
inline const QString kEditFirst = QStringLiteral("对不起，请先选择“编辑”按钮！");
inline const QString kReportedLocked = QStringLiteral("当前节点的数据已经上报，不允许修改！");
} // namespace statement_workspace

// While a fill, save or total runs the window takes no other command: the tool bar and the tree are
// disabled and every handler returns at once.
class TfrmInputData::Busy {
public:
    explicit Busy(TfrmInputData* w) : w_(w)
    {
        if (w_->busy_++ == 0) {
            toolBarWasEnabled_ = w_->ToolBar1->isEnabled();
            w_->ToolBar1->setEnabled(false);
            w_->panelLeft->setEnabled(false);
        }
    }
    ~Busy()
    {
        if (--w_->busy_ == 0) {
            w_->ToolBar1->setEnabled(toolBarWasEnabled_);
            w_->panelLeft->setEnabled(true);
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    void keepToolBar(bool enabled) { toolBarWasEnabled_ = enabled; }

private:
    TfrmInputData* w_;
    bool toolBarWasEnabled_ = true;
};
