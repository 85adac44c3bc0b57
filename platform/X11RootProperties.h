#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>
#include <functional>

#include <xcb/xcb.h>

// Changes of some of the root window's properties, as they reach Qt's own connection. They reach
// it only when someone asked for them; the root's event mask is this connection's own, so
// property changes are added to what Qt asked for there.
class X11RootProperties : private QAbstractNativeEventFilter
{
  public:
    // `changed` runs whenever one of the `watched` properties of `root` changes.
    X11RootProperties(xcb_connection_t* connection, uint32_t root, QList<uint32_t> watched,
                      std::function<void()> changed);
    ~X11RootProperties() override;
    X11RootProperties(const X11RootProperties&) = delete;
    X11RootProperties& operator=(const X11RootProperties&) = delete;

    // The X error with which the server refused to report the changes; 0 when it reports them.
    int Refused() const { return refused_; }

  private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    uint32_t root_;
    QList<uint32_t> watched_;
    std::function<void()> changed_;
    int refused_ = 0;
};
