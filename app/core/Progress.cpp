/*
 * Implements the shared progress dialog and the two helpers that drive it. gLastUpdate records
 * when pending events last ran: steps arriving within kUpdateInterval of it are only counted in
 * pending_ and are shown by the next step that comes later. gHolds counts the live ProgressHold
 * objects; while any exists, finishing a run leaves the window shown.
 */
#include "Progress.h"

#include "Prompts.h"
#include "PublicVar.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TfrmProgress* frmProgress = nullptr;

namespace {

// The shown gauge lags the steps by at most this many milliseconds.
constexpr qint64 kUpdateInterval = 40;
// Invalid until the first run starts; every processEvents done here restarts it.
QElapsedTimer gLastUpdate;
int gHolds = 0;

} // namespace

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setFixedSize(414, 101);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setFixedSize(404, 25);
    Gauge1->setFormat(QStringLiteral("%p%"));
    Gauge1->setToolTip(QStringLiteral("当前进度"));
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: navy; }"
                                         "QProgressBar { text-align: center; }"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Button1 = new QPushButton(QStringLiteral("隐藏(&H)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // Fixed places on the fixed-size window: a new caption for each step of a long run then only
    // repaints the label instead of laying the window out again.
    lblCaption->setGeometry(5, 5, 404, 24);
    Gauge1->move(5, 33);
    Button1->setGeometry(329, 66, 80, 28);

    connect(Button1, &QPushButton::clicked, this, &TfrmProgress::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
    FormCreate();
}

void TfrmProgress::FormCreate()
{
    setWindowTitle(gsSystemTitle);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmProgress::Button1Click() { hide(); }

// Each timeout moves the gauge one position on and stops at the maximum.
void TfrmProgress::Timer1Timer()
{
    if (Gauge1->value() < Gauge1->maximum())
        Gauge1->setValue(Gauge1->value() + 1);
}

void TfrmProgress::closeEvent(QCloseEvent* event)
{
    // The close button only hides the dialog, so frmProgress stays a valid window for later runs.
    event->ignore();
    hide();
}

ProgressRun::ProgressRun(const QString& caption, int maximum, QWidget* owner) : owner_(owner)
{
    if (owner_) {
        // The previous state is restored in finish, so an owner that was already disabled stays
        // disabled.
        ownerWasEnabled_ = owner_->isEnabled();
        owner_->setEnabled(false);
    }
    bool recent = false;
    if (frmProgress) {
        // A run that follows another one on the shown window (the next step of a batch) repaints it
        // with the other updates, not at once.
        recent = frmProgress->isVisible() && gLastUpdate.isValid() && gLastUpdate.elapsed() < kUpdateInterval;
        // Range, value and caption change together and produce one repaint instead of one per
        // change.
        frmProgress->setUpdatesEnabled(false);
        frmProgress->Gauge1->setMinimum(0);
        // At least 1, so a run with nothing to count avoids the 0..0 range that QProgressBar shows
        // as a busy indicator.
        frmProgress->Gauge1->setMaximum(qMax(1, maximum));
        frmProgress->Gauge1->setValue(0);
        frmProgress->lblCaption->setText(caption);
        frmProgress->setUpdatesEnabled(true);
        frmProgress->show();
    }
    // A run started within 40 ms of the last update skips processEvents and keeps the timer
    // running, so its first due step does the showing.
    if (recent)
        return;
    vantrel::waits().processEvents();
    gLastUpdate.start();
}

ProgressRun::~ProgressRun() { finish(); }

void ProgressRun::step()
{
    ++pending_;
    // A hidden or missing window updates on every step. With a shown window, 1000 steps in 200 ms
    // cause about five updates.
    if (frmProgress && frmProgress->isVisible() && gLastUpdate.isValid() && gLastUpdate.elapsed() < kUpdateInterval)
        return;
    update();
}

void ProgressRun::update()
{
    if (frmProgress)
        frmProgress->Gauge1->setValue(qMin(frmProgress->Gauge1->value() + pending_, frmProgress->Gauge1->maximum()));
    pending_ = 0;
    vantrel::waits().processEvents();
    gLastUpdate.start();
}

void ProgressRun::step(const QString& caption)
{
    setCaption(caption);
    step();
}

void ProgressRun::setCaption(const QString& caption)
{
    if (frmProgress)
        frmProgress->lblCaption->setText(caption);
}

void ProgressRun::setMaximum(int maximum)
{
    if (frmProgress)
        frmProgress->Gauge1->setMaximum(qMax(1, maximum));
}

void ProgressRun::finish()
{
    // Makes finish idempotent, so an explicit call followed by the destructor restores the owner
    // only once.
    if (finished_)
        return;
    finished_ = true;
    if (frmProgress && gHolds == 0)
        frmProgress->hide();
    // An owner deleted during the run has become null through QPointer and is skipped.
    if (owner_)
        owner_->setEnabled(ownerWasEnabled_);
}

ProgressHold::ProgressHold()
{
    ++gHolds;
}

ProgressHold::~ProgressHold()
{
    // Only the last hold to end hides the window.
    if (--gHolds == 0 && frmProgress)
        frmProgress->hide();
}
