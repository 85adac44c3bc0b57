#pragma once

#include <QColor>
#include <QRect>

#include <functional>
#include <memory>

class QPixmap;
class QWidget;

// Moves a widget's pixels in the display server itself, for a strip whose content only shifts:
// the server copies the window onto itself and fills the uncovered column from images it holds,
// with no paint and no backing store involved. The toolkit's own copy of the window is then out
// of date; the owner repaints through the toolkit whenever it stops scrolling this way or is
// told the window was exposed. On X11 through xcb; elsewhere there is none and the owner paints.
// All rectangles are in the widget's coordinates.
class WindowScroller
{
  public:
    virtual ~WindowScroller() = default;

    // The X11 implementation for a widget on xcb, otherwise nothing. `exposed` runs when the
    // server showed part of the window from the toolkit's copy or its visibility changed.
    static std::unique_ptr<WindowScroller> Create(QWidget& widget, std::function<void()> exposed);

    // Whether the server can scroll now: the window is mapped and wholly visible, and the
    // widget is drawn unscaled (a scaled one is left to the toolkit, which scales its images).
    virtual bool Ready() = 0;

    // Shifts the pixels of `area` by dx; the column it uncovers keeps its old pixels.
    virtual void Scroll(const QRect& area, int dx) = 0;
    virtual void Fill(const QRect& rect, const QColor& color) = 0;
    // Draws the image kept under `key` with its top left at `at`, clipped to `clip`. The server
    // keeps a copy of each key's image with its revision; `image` is asked for only when the
    // server holds no copy of that revision, so the owner need not keep one. False, and nothing
    // drawn, when the image is meant to be scaled.
    virtual bool Draw(quint32 key, quint64 revision, const std::function<QPixmap()>& image,
                      QPoint at, const QRect& clip) = 0;
    // Whether the server holds the image of `key` at `revision`.
    virtual bool Holds(quint32 key, quint64 revision) const = 0;
    // Releases the server's copies of every image.
    virtual void Forget() = 0;
    // Sends what was drawn.
    virtual void Flush() = 0;
};
