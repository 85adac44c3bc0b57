#include "app/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {
// A window that the desktop never shows waits no longer than this.
constexpr int kLongestWaitMs = 2000;
} // namespace

FirstFrame::FirstFrame(QWidget& widget, std::function<void()> work, QObject* parent)
    : QObject(parent), widget_(&widget), work_(std::move(work))
{
    if (!widget.isVisible()) {
        QTimer::singleShot(0, this, &FirstFrame::Run);
        return;
    }
    widget.installEventFilter(this);
    QTimer::singleShot(kLongestWaitMs, this, &FirstFrame::Run);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The frame reaches the screen when the paint and its flush are done: the next turn of the
    // event loop.
    if (watched == widget_ && event->type() == QEvent::Paint) {
        widget_->removeEventFilter(this);
        QTimer::singleShot(0, this, &FirstFrame::Run);
    }
    return false;
}

void FirstFrame::Run()
{
    if (!work_)
        return;
    if (widget_)
        widget_->removeEventFilter(this);
    std::exchange(work_, nullptr)();
}
