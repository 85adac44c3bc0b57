#include "platform/X11WindowScroller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

X11WindowScroller::X11WindowScroller(xcb_connection_t* connection, QWidget& widget,
                                     std::function<void()> exposed)
    : connection_(connection), widget_(widget), exposed_(std::move(exposed))
{
    widget_.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowScroller::~X11WindowScroller()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        Detach();
    }
}

bool X11WindowScroller::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == &widget_)
            Attach();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ScreenChangeInternal:
        geometryKnown_ = false;
        break;
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        Detach();
        break;
    default:
        break;
    }
    return false;
}

bool X11WindowScroller::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (window_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
    case XCB_VISIBILITY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
        if (notify->window == window_) {
            unobscured_ = notify->state == XCB_VISIBILITY_UNOBSCURED;
            exposed_();
        }
        break;
    }
    case XCB_EXPOSE:
        if (reinterpret_cast<const xcb_expose_event_t*>(event)->window == window_)
            exposed_();
        break;
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_)
            unobscured_ = false;
        break;
    default:
        break;
    }
    return false;
}

// Runs as the widget is shown, which comes before its window is mapped.
void X11WindowScroller::Attach()
{
    // The widget draws into its own window when it has one, else into its nearest ancestor's.
    QWidget* native = widget_.internalWinId() ? &widget_ : widget_.nativeParentWidget();
    if (!native)
        native = widget_.window();
    const auto window = uint32_t(native->winId());
    if (window == window_)
        return;
    Detach();
    native_ = native;
    if (native != &widget_)
        native->installEventFilter(this);

    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const bool usable = attributes && geometry && SupportedFormat(attributes->visual);
    if (usable) {
        window_ = window;
        depth_ = geometry->depth;
        // A window mapped before now sends no notice until its visibility changes: it counts
        // as covered until then.
        unobscured_ = false;
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        // No GraphicsExpose: the copies run only while nothing covers the window.
        gc_ = xcb_generate_id(connection_);
        const uint32_t noExposures = 0;
        xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    std::free(attributes);
    std::free(geometry);
}

void X11WindowScroller::Detach()
{
    Forget();
    if (gc_ != 0)
        xcb_free_gc(connection_, gc_);
    if (native_ && native_ != &widget_)
        native_->removeEventFilter(this);
    native_ = nullptr;
    gc_ = 0;
    window_ = 0;
    depth_ = 0;
    unobscured_ = false;
    geometryKnown_ = false;
    hasForeground_ = false;
}

// Images are sent as 32-bit pixels in the client's order: the window's visual must take
// them as they are.
bool X11WindowScroller::SupportedFormat(uint32_t visual) const
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem;
                 xcb_visualtype_next(&type)) {
                if (type.data->visual_id != visual)
                    continue;
                bool wholeWords = false;
                for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
                     xcb_format_next(&format)) {
                    if (format.data->depth == depth.data->depth)
                        wholeWords =
                            format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
                }
                return wholeWords && type.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       (depth.data->depth == 24 || depth.data->depth == 32) &&
                       type.data->red_mask == 0xFF0000 && type.data->green_mask == 0xFF00 &&
                       type.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

bool X11WindowScroller::Ready()
{
    if (window_ == 0 || !unobscured_ || !widget_.isVisible())
        return false;
    if (!geometryKnown_) {
        unscaled_ = widget_.devicePixelRatioF() == 1.0;
        offset_ = native_ ? widget_.mapTo(native_, QPoint(0, 0)) : QPoint();
        geometryKnown_ = true;
    }
    return unscaled_;
}

QRect X11WindowScroller::Device(const QRect& rect) const
{
    return rect.translated(offset_);
}

void X11WindowScroller::Scroll(const QRect& area, int dx)
{
    const QRect device = Device(area);
    const int width = device.width() - std::abs(dx);
    if (width <= 0)
        return;
    const int from = dx < 0 ? device.x() - dx : device.x();
    xcb_copy_area(connection_, window_, window_, gc_, int16_t(from), int16_t(device.y()),
                  int16_t(from + dx), int16_t(device.y()), uint16_t(width),
                  uint16_t(device.height()));
}

void X11WindowScroller::Fill(const QRect& rect, const QColor& color)
{
    const QRect device = Device(rect);
    if (device.isEmpty())
        return;
    const uint32_t pixel = (depth_ == 32 ? 0xFF000000u : 0u) | (color.rgb() & 0xFFFFFFu);
    if (!hasForeground_ || pixel != foreground_) {
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &pixel);
        foreground_ = pixel;
        hasForeground_ = true;
    }
    const xcb_rectangle_t box{int16_t(device.x()), int16_t(device.y()), uint16_t(device.width()),
                              uint16_t(device.height())};
    xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &box);
}

bool X11WindowScroller::Draw(quint32 key, quint64 revision, const std::function<QPixmap()>& image,
                             QPoint at, const QRect& clip)
{
    auto found = images_.find(key);
    if (found == images_.end() || found->second.revision != revision) {
        const QPixmap pixels = image();
        if (pixels.isNull() || pixels.devicePixelRatio() != 1.0)
            return false;
        if (found != images_.end())
            xcb_free_pixmap(connection_, found->second.pixmap);
        found = images_.insert_or_assign(key, Image{revision, pixels.size(), Upload(pixels)}).first;
    }
    const QPoint origin = at + offset_;
    const QRect part = QRect(origin, found->second.size) & Device(clip);
    if (part.isEmpty())
        return true;
    xcb_copy_area(connection_, found->second.pixmap, window_, gc_, int16_t(part.x() - origin.x()),
                  int16_t(part.y() - origin.y()), int16_t(part.x()), int16_t(part.y()),
                  uint16_t(part.width()), uint16_t(part.height()));
    return true;
}

bool X11WindowScroller::Holds(quint32 key, quint64 revision) const
{
    const auto found = images_.find(key);
    return found != images_.end() && found->second.revision == revision;
}

uint32_t X11WindowScroller::Upload(const QPixmap& image)
{
    const QImage pixels = image.toImage().convertToFormat(
        depth_ == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const uint32_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap, window_, uint16_t(pixels.width()),
                      uint16_t(pixels.height()));
    // A tall image goes in bands that each fit in one request.
    const qsizetype line = pixels.bytesPerLine();
    const qsizetype room = qsizetype(xcb_get_maximum_request_length(connection_)) * 4 - 64;
    const int rows = int(qMax<qsizetype>(1, room / line));
    for (int y = 0; y < pixels.height(); y += rows) {
        const int band = qMin(rows, pixels.height() - y);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(pixels.width()),
                      uint16_t(band), 0, int16_t(y), 0, depth_, uint32_t(line * band),
                      pixels.constScanLine(y));
    }
    return pixmap;
}

void X11WindowScroller::Forget()
{
    for (const auto& [key, image] : images_)
        xcb_free_pixmap(connection_, image.pixmap);
    images_.clear();
}

void X11WindowScroller::Flush()
{
    xcb_flush(connection_);
}
