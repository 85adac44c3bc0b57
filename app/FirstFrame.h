#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Runs work once, as soon as a widget on screen has drawn its first frame: what the start does
// not need for it waits until the user sees the program. A widget not on screen, or never
// painted, lets the work run from the event loop.
class FirstFrame : public QObject
{
  public:
    FirstFrame(QWidget& widget, std::function<void()> work, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Run();

    QPointer<QWidget> widget_;
    std::function<void()> work_;
};
