#pragma once
// The shared progress window that every long operation drives, and ProgressRun, the way callers
// drive it: reset and show on construction, one step at a time, hidden again at the end (also when
// the operation fails). While a run lasts, the window that started it takes no commands.

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    QLabel* lblCaption;
    QProgressBar* Gauge1;
    QPushButton* Button1;
    QTimer* Timer1;

    void FormCreate();
    void Button1Click();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TfrmProgress* frmProgress;

class ProgressRun {
public:
    // `owner` (optional) is disabled for the length of the run.
    ProgressRun(const QString& caption, int maximum, QWidget* owner = nullptr);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    void step();                          // position + 1, then let pending events run
    void step(const QString& caption);    // the same with a new caption
    void setCaption(const QString& caption);
    void setMaximum(int maximum);
    void finish();

private:
    QPointer<QWidget> owner_;
    bool ownerWasEnabled_ = true;
    bool finished_ = false;
};
