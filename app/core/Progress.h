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

// Drives the shared window for one operation. The gauge and the pending events are brought up to
// date at most every few hundredths of a second while the window is shown: repainting the gauge for
// each of thousands of small steps would cost more than the work it shows.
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
    void update();
    QPointer<QWidget> owner_;
    bool ownerWasEnabled_ = true;
    bool finished_ = false;
    int pending_ = 0; // steps not yet shown on the gauge
};

// Keeps the window up across the runs made while it lives (a batch of records, each with runs of its
// own): those runs do not hide it when they end, this hold does. Holds nest.
class ProgressHold {
public:
    ProgressHold();
    ~ProgressHold();
    ProgressHold(const ProgressHold&) = delete;
    ProgressHold& operator=(const ProgressHold&) = delete;
};
