#pragma once

#include "platform/WindowScroller.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <unordered_map>

#include <xcb/xcb.h>

// WindowScroller through xcb on Qt's own connection: xcb_copy_area of the widget's native
// window onto itself, and of server-side pixmaps into it. Whether the window is wholly visible
// comes from VisibilityNotify, which the window is made to select when the widget is shown (before
// the window is mapped, so the first notice is not missed).
class X11WindowScroller : public QObject, public WindowScroller, public QAbstractNativeEventFilter
{
  public:
    X11WindowScroller(xcb_connection_t* connection, QWidget& widget, std::function<void()> exposed);
    ~X11WindowScroller() override;

    bool Ready() override;
    void Scroll(const QRect& area, int dx) override;
    void Fill(const QRect& rect, const QColor& color) override;
    bool Draw(quint32 key, quint64 revision, const std::function<QPixmap()>& image, QPoint at,
              const QRect& clip) override;
    bool Holds(quint32 key, quint64 revision) const override;
    void Forget() override;
    void Flush() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    struct Image
    {
        quint64 revision;
        QSize size;
        uint32_t pixmap;
    };

    void Attach();
    void Detach();
    bool SupportedFormat(uint32_t visual) const;
    QRect Device(const QRect& rect) const;
    uint32_t Upload(const QPixmap& image);

    xcb_connection_t* connection_;
    QWidget& widget_;
    std::function<void()> exposed_;
    QPointer<QWidget> native_;
    // What would otherwise be looked up on every frame.
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    uint8_t depth_ = 0;
    bool unobscured_ = false;
    bool geometryKnown_ = false;
    bool unscaled_ = false; // the widget's pixels are the window's: no scaling to match
    QPoint offset_;
    uint32_t foreground_ = 0;
    bool hasForeground_ = false;
    std::unordered_map<quint32, Image> images_;
};
