#include "ticker/Ticker.h"

#include "platform/NestedLoop.h"
#include "platform/ProgramError.h"
#include "platform/WindowScroller.h"
#include "ticker/Colors.h"
#include "ticker/PngImage.h"
#include "ticker/TickerAccessible.h"
#include "ticker/TickerInput.h"

#include <QCoreApplication>
#include <tempovar/CTempovar.h>
#include <tempovar/TempovarError.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcTicker, "zarvane.ticker", QtInfoMsg)

namespace {

constexpr int kColorTimerMs = 60000;
const QString kBlanks = QStringLiteral("    ");

ProgramError TypeMismatch(const QString& name)
{
    return ProgramError(
        13, QStringLiteral("Ticker"),
        QCoreApplication::translate("ProgramError", "Type mismatch in stored property %1")
            .arg(name));
}

qint32 ReadLong(const PropertyBag& bag, const QString& name, qint32 defaultValue)
{
    const QVariant value = bag.ReadProperty(name, defaultValue);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (value.typeId() == QMetaType::QString || !ok || number != std::trunc(number) ||
        number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw TypeMismatch(name);
    return qint32(number);
}

template <typename T>
T ReadTyped(const PropertyBag& bag, const QString& name, const T& defaultValue)
{
    const QVariant value = bag.ReadProperty(name, QVariant::fromValue(defaultValue));
    if (value.metaType() != QMetaType::fromType<T>())
        throw TypeMismatch(name);
    return value.value<T>();
}

} // namespace

Ticker::Ticker(QWidget* parent)
    : QWidget(parent), engine_(*this), views_(size_t(engine_.Cache()) + 1),
      shownBefore_(views_.size()), picture_(BuiltInPicture()),
      font_(QStringLiteral("MS Sans Serif"), 12, QFont::Bold)
{
    engine_.SetPictureSize(picture_.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    InstallTickerAccessible();
    // The server showed the toolkit's out-of-date copy, or is about to cover part of the strip.
    scroller_ = WindowScroller::Create(*this, [this] {
        if (std::exchange(serverDrawn_, false))
            update();
    });
}

Ticker::~Ticker()
{
    if (tmr1_) {
        StopText();
        ResetText();
    }
}

QPixmap Ticker::BuiltInPicture()
{
    return PngImage(QStringLiteral(":/zarvane/icon32.png"));
}

// ---- Items -------------------------------------------------------------------------------

QString Ticker::Caption() const
{
    return {};
}

void Ticker::setCaption(const QString& text)
{
    const TickerEngine::Added added = engine_.AddItem(text);
    const qint16 i = added.Slot;
    SlotView& view = views_[size_t(i)];
    if (added.Created) {
        delete view.ColorTimer;
        view = SlotView{};
        view.Font = font_;
        view.MousePointer = mousePointer_;
        view.MouseIcon = mouseIcon_;
        view.ToolTipText = toolTipText_;
        view.ColorTimer = new QTimer(this);
        view.ColorTimer->setObjectName(QStringLiteral("tmrInterval(%1)").arg(i));
        view.ColorTimer->setSingleShot(true);
        connect(view.ColorTimer, &QTimer::timeout, this, [this, i] { tmrInterval_Timer(i); });
    }
    RenderPicture(i);
    view.ItemToolTip.clear();
    view.Watched = false;
    view.LabelLength = 0;
    view.SourceColor = -1;
    RenderText(i);
    if (added.First && !picture_.isNull())
        resize(width(),
               std::max(picture_.height(), TextRowHeight()) + 2 * (Inner().top() - rect().top()));
    qCDebug(lcTicker) << "Caption" << text << "in slot" << i;
    KeepShown();
    update();
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
    emit PropertyChanged(QStringLiteral("Caption"));
}

// A slot's picture or text shows something new: the images of it made before are out of date.
void Ticker::RenderPicture(qint16 slot)
{
    SlotView& view = views_[size_t(slot)];
    view.PictureSource = picture_;
    view.Picture = QPixmap();
    view.PictureRevision = ++revisions_;
}

void Ticker::RenderText(qint16 slot)
{
    SlotView& view = views_[size_t(slot)];
    view.Text = QPixmap();
    view.TextRevision = ++revisions_;
}

// The image as the slot shows it now, made again when it was let go.
const QPixmap& Ticker::Image(const ImageAt& shown)
{
    const TickerEngine::Item& item = engine_.SlotItem(shown.Slot);
    SlotView& view = views_[size_t(shown.Slot)];
    if (!shown.IsText) {
        // The item picture on the slot's background colour.
        if (view.Picture.isNull() && !view.PictureSource.isNull()) {
            QPixmap picture(view.PictureSource.size());
            picture.fill(ToQColor(item.PictureBackColor));
            QPainter painter(&picture);
            painter.drawPixmap(0, 0, view.PictureSource);
            view.Picture = picture;
        }
        return view.Picture;
    }
    if (view.Text.isNull()) {
        const QSize size(qMax(1, int(std::ceil(item.TextWidth))),
                         qMax(1, int(std::ceil(item.TextHeight))));
        const qreal ratio = devicePixelRatioF();
        QPixmap text(size * ratio);
        text.setDevicePixelRatio(ratio);
        text.fill(ToQColor(item.TextBackColor));
        QPainter painter(&text);
        painter.setFont(view.Font);
        const bool isNew = engine_.IsNew(shown.Slot);
        qint32 pen = view.Watched && isNew ? watchColor_ : item.TextColor;
        QString rest = item.Text + kBlanks;
        qreal x = 0;
        if (view.LabelLength > 0) {
            const QString label = rest.left(view.LabelLength);
            rest = rest.mid(view.LabelLength);
            painter.setPen(ToQColor(view.SourceColor >= 0 ? view.SourceColor : pen));
            painter.drawText(QRectF(QPointF(0, 0), QSizeF(size)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
            x = QFontMetricsF(view.Font, &text).horizontalAdvance(label);
        } else if (view.SourceColor >= 0 && !isNew) {
            pen = view.SourceColor;
        }
        painter.setPen(ToQColor(pen));
        painter.drawText(QRectF(QPointF(x, 0), QSizeF(size)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, rest);
        view.Text = text;
    }
    return view.Text;
}

quint32 Ticker::ImageKey(const ImageAt& shown) const
{
    return quint32(shown.Slot) * 2 + (shown.IsText ? 1 : 0);
}

quint64 Ticker::ImageRevision(const ImageAt& shown) const
{
    const SlotView& view = views_[size_t(shown.Slot)];
    return shown.IsText ? view.TextRevision : view.PictureRevision;
}

// Once the server holds an image, it is drawn from there: the program's copy goes until the
// toolkit must paint it again.
void Ticker::DropHeldImage(const ImageAt& shown)
{
    if (!scroller_ || !scroller_->Holds(ImageKey(shown), ImageRevision(shown)))
        return;
    SlotView& view = views_[size_t(shown.Slot)];
    (shown.IsText ? view.Text : view.Picture) = QPixmap();
}

int Ticker::ClientImages() const
{
    int count = 0;
    for (const SlotView& view : views_)
        count += int(!view.Text.isNull()) + int(!view.Picture.isNull());
    return count;
}

QVariant Ticker::SetPicture(const QPixmap& new_picture)
{
    picture_ = new_picture;
    engine_.SetPictureSize(picture_.size());
    return {};
}

void Ticker::SetIconTag(const QString& New_Tag)
{
    engine_.SetIconTag(New_Tag);
}

void Ticker::SetTag(const QString& New_Tag)
{
    qCDebug(lcTicker) << "SetTag" << New_Tag << "in slot" << engine_.LastSlot();
    engine_.SetTag(New_Tag);
}

QString Ticker::Tag() const
{
    return engine_.CurrentTag();
}

void Ticker::setTag(const QString& New_Tag)
{
    SetTag(New_Tag);
}

QString Ticker::GetTag() const
{
    return engine_.CurrentTag();
}

void Ticker::DestroySlots()
{
    for (SlotView& view : views_) {
        delete view.ColorTimer;
        view = SlotView{};
    }
    if (scroller_)
        scroller_->Forget();
}

void Ticker::ResetText()
{
    DestroySlots();
    engine_.Reset();
    update();
    emit Reset();
}

qint16 Ticker::Cache() const
{
    return engine_.Cache();
}

void Ticker::setCache(qint16 New_Cache)
{
    StopText();
    ResetText();
    ResizeSlots(New_Cache);
    try {
        StartText();
    } catch (...) {
        // Assigning the store size ignores a timer that refuses to start.
    }
}

// A ring that shrinks below slots in use loses those items: nothing may point past its end.
bool Ticker::ResizeSlots(qint16 cache)
{
    if (cache < 0 || cache >= TickerEngine::kNoSlot)
        return false;
    if (engine_.HasItems() && cache < engine_.Cache()) {
        DestroySlots();
        engine_.Reset();
        update();
    }
    engine_.Resize(cache);
    views_.resize(size_t(cache) + 1);
    shownBefore_.resize(views_.size());
    return true;
}

void Ticker::Refresh()
{
    update();
}

void Ticker::tmrInterval_Timer(qint16 slot)
{
    SlotView& view = views_[size_t(slot)];
    engine_.TurnNormal(slot);
    RenderText(slot);
    if (view.ColorTimer)
        view.ColorTimer->stop();
    update(TextRect(slot, engine_.SlotItem(slot).Shown.TextLeft));
}

void Ticker::ArmColorTimer(qint16 slot)
{
    if (QTimer* timer = views_[size_t(slot)].ColorTimer)
        timer->start(kColorTimerMs);
}

QSizeF Ticker::MeasureText(const QString& text)
{
    const QFontMetricsF metrics(font_);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

double Ticker::LineHeight()
{
    return QFontMetricsF(font_).height();
}

// ---- Scrolling ---------------------------------------------------------------------------

void Ticker::StartText()
{
    if (tmr1_)
        return;
    tmr1_ = Tempovar::CTempovar::create();
    connect(tmr1_.get(), &Tempovar::CTempovar::Timer, this, &Ticker::tmr1_Timer);
    if (interval_ == std::numeric_limits<qint32>::max())
        throw ProgramError(6, QStringLiteral("Ticker"),
                           QCoreApplication::translate("ProgramError", "Overflow"));
    try {
        tmr1_->setInterval(interval_ + 1);
        tmr1_->setResolution(interval_);
        tmr1_->setEventType(Tempovar::etPeriodic);
    } catch (const Tempovar::TempovarError& error) {
        throw ProgramError(error.Number, error.Source, error.Description);
    }
    EnableTicks();
}

// Ticks run only while the strip can be seen: a hidden ticker keeps its timer object (it is
// still moving) but lets it sleep.
void Ticker::EnableTicks()
{
    try {
        tmr1_->setEnabled(isVisible() && !Held());
    } catch (const Tempovar::TempovarError& error) {
        throw ProgramError(error.Number, error.Source, error.Description);
    }
}

void Ticker::StopText()
{
    if (!tmr1_)
        return;
    try {
        tmr1_->setEnabled(false);
    } catch (...) {
        // Stopping a timer that never ran has nothing to undo.
    }
    disconnect(tmr1_.get(), nullptr, this, nullptr);
    tmr1_.reset();
}

bool Ticker::Moving() const
{
    return tmr1_ != nullptr;
}

qint32 Ticker::Direction() const
{
    return engine_.Direction();
}

void Ticker::setDirection(qint32 New_Direction)
{
    engine_.setDirection(New_Direction);
    KeepShown();
    update();
    emit PropertyChanged(QStringLiteral("Direction"));
}

double Ticker::Speed() const
{
    return engine_.Speed();
}

void Ticker::setSpeed(double New_Speed)
{
    engine_.setSpeed(New_Speed);
    emit PropertyChanged(QStringLiteral("Speed"));
}

qint32 Ticker::Interval() const
{
    return interval_;
}

void Ticker::setInterval(qint32 New_Interval)
{
    interval_ = New_Interval;
    emit PropertyChanged(QStringLiteral("Interval"));
}

void Ticker::tmr1_Timer(int lMilliseconds)
{
    if (lMilliseconds < 1)
        return;
    // Repaints still pending are done first, of the positions they were asked for: the server
    // may move their pixels on this tick.
    if (scroller_)
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    engine_.Tick(lMilliseconds);
    PaintMoved();
}

// Most ticks move every visible item by the same step: scroll the strip's pixels by it and
// repaint only the items that moved differently (and the column that scrolling uncovers).
void Ticker::PaintMoved()
{
    const QRect inner = Inner();
    const qint16 cache = engine_.Cache();
    const qint16 lowest = engine_.LowestSlot();
    const qint32 width = inner.width();
    // An item at a position is seen when its picture or text box reaches into the strip.
    auto seen = [width](const TickerEngine::Item& item, const TickerEngine::Position& p) {
        const auto reaches = [width](qint32 left, float size) {
            return left<width&& double(left) + double(size)> 0;
        };
        return reaches(p.IconLeft, item.PictureWidth) || reaches(p.TextLeft, item.TextWidth);
    };
    int step = 0;
    for (qint16 i = lowest; i <= cache; ++i) {
        const TickerEngine::Item& item = engine_.SlotItem(i);
        const TickerEngine::Position& before = shownBefore_[size_t(i)];
        const TickerEngine::Position& now = item.Shown;
        if (before == now || !(seen(item, before) || seen(item, now)))
            continue;
        if (now.IconLeft - before.IconLeft == now.TextLeft - before.TextLeft) {
            step = now.IconLeft - before.IconLeft;
            break;
        }
    }
    const auto movedAlike = [&](qint16 i) {
        const TickerEngine::Item& item = engine_.SlotItem(i);
        const TickerEngine::Position& before = shownBefore_[size_t(i)];
        const TickerEngine::Position& now = item.Shown;
        return !item.Exists ||
               (now.IconLeft - before.IconLeft == step && now.TextLeft - before.TextLeft == step) ||
               !(seen(item, before) || seen(item, now));
    };
    bool alike = true;
    for (qint16 i = lowest; i <= cache && alike; ++i)
        alike = movedAlike(i);
    if ((alike && step != 0 && ScrollOnServer(step)) || std::exchange(serverDrawn_, false)) {
        // Scrolled by the server, or back from that: the toolkit's copy must be painted anew.
        if (!serverDrawn_)
            update(inner);
        for (qint16 i = lowest; i <= cache; ++i)
            shownBefore_[size_t(i)] = engine_.SlotItem(i).Shown;
        return;
    }
    if (step != 0)
        scroll(step, 0, inner);
    for (qint16 i = lowest; i <= cache; ++i) {
        const TickerEngine::Item& item = engine_.SlotItem(i);
        const TickerEngine::Position before = shownBefore_[size_t(i)];
        const TickerEngine::Position& now = item.Shown;
        const bool alikeHere = movedAlike(i);
        shownBefore_[size_t(i)] = now;
        if (alikeHere)
            continue;
        update(IconRect(i, before.IconLeft + step) & inner);
        update(TextRect(i, before.TextLeft + step) & inner);
        update(IconRect(i, now.IconLeft) & inner);
        update(TextRect(i, now.TextLeft) & inner);
    }
}

// A tick that moved every item alike, shown by the server: the strip's pixels shift by the step
// and the column uncovered is drawn from the slots' images as paintEvent would draw it.
bool Ticker::ScrollOnServer(qint32 step)
{
    if (!scroller_ || !scroller_->Ready())
        return false;
    const QRect inner = Inner();
    scroller_->Scroll(inner, step);
    const QRect column =
        (step < 0 ? QRect(inner.right() + 1 + step, inner.top(), -step, inner.height())
                  : QRect(inner.left(), inner.top(), step, inner.height())) &
        inner;
    scroller_->Fill(column, ToQColor(engine_.BackColor()));
    bool drawn = true;
    ForEachImage(column, [&](const ImageAt& shown) {
        const bool here = scroller_->Draw(
            ImageKey(shown), ImageRevision(shown), [&] { return Image(shown); }, shown.At, column);
        if (here)
            DropHeldImage(shown);
        drawn &= here;
    });
    scroller_->Flush();
    // An image the server cannot take as it is leaves the column to the toolkit.
    serverDrawn_ = drawn;
    return true;
}

// ---- Painting ----------------------------------------------------------------------------

QRect Ticker::Inner() const
{
    return borderStyle_ == 1 ? rect().adjusted(1, 1, -1, -1) : rect();
}

namespace {
// The items' row as the engine places them: the picture at its top, the text centred in it.
constexpr int kRowHeight = 32;
// Above and below a line that is taller than the row.
constexpr int kTextMargin = 4;
} // namespace

int Ticker::TextRowHeight() const
{
    if (textRowHeight_ == 0)
        textRowHeight_ = int(std::ceil(QFontMetricsF(font_).height())) + 2 * kTextMargin;
    return textRowHeight_;
}

int Ticker::ContentHeight() const
{
    return std::max(kRowHeight, TextRowHeight()) + 2 * (Inner().top() - rect().top());
}

// A font taller than the row moves the row down, so that the text keeps its margin at the top
// and the picture stays centred; any other font leaves it at the top.
int Ticker::RowTop() const
{
    return std::max(0, (TextRowHeight() - kRowHeight) / 2);
}

QRect Ticker::IconRect(qint16 slot, qint32 left) const
{
    const TickerEngine::Item& item = engine_.SlotItem(slot);
    const QRect inner = Inner();
    return {inner.left() + left, inner.top() + RowTop(), int(std::ceil(item.PictureWidth)),
            int(std::ceil(item.PictureHeight))};
}

QRect Ticker::TextRect(qint16 slot, qint32 left) const
{
    const TickerEngine::Item& item = engine_.SlotItem(slot);
    const QRect inner = Inner();
    return {inner.left() + left, inner.top() + RowTop() + item.TextTop,
            int(std::ceil(item.TextWidth)), int(std::ceil(item.TextHeight))};
}

void Ticker::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, ToQColor(engine_.BackColor()));
    if (borderStyle_ == 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect inner = Inner();
    painter.setClipRect(inner & dirty);
    ForEachImage(dirty, [&](const ImageAt& shown) {
        painter.drawPixmap(shown.At, Image(shown));
        DropHeldImage(shown);
    });
}

// Most paints cover a column a pixel wide: the spans are tested before touching any picture.
// Images come in painting order, each under a key of its own.
void Ticker::ForEachImage(const QRect& area, const std::function<void(const ImageAt&)>& draw) const
{
    const QRect inner = Inner();
    const qint32 from = area.left() - inner.left();
    const qint32 to = area.right() + 1 - inner.left();
    auto overlaps = [from, to](qint32 left, float size) {
        return left<to&& double(left) + double(size)> from;
    };
    for (qint16 i = engine_.LowestSlot(); i <= engine_.Cache(); ++i) {
        const TickerEngine::Item& item = engine_.SlotItem(i);
        if (!item.Exists)
            continue;
        if (overlaps(item.Shown.IconLeft, item.PictureWidth) &&
            !views_[size_t(i)].PictureSource.isNull())
            draw({i, false, IconRect(i, item.Shown.IconLeft).topLeft()});
        if (overlaps(item.Shown.TextLeft, item.TextWidth))
            draw({i, true, TextRect(i, item.Shown.TextLeft).topLeft()});
    }
}

void Ticker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    engine_.setStripWidth(Inner().width());
}

void Ticker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (tmr1_) {
        try {
            EnableTicks();
        } catch (...) {
            // The error reached the caller of StartText already.
        }
    }
}

void Ticker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (tmr1_) {
        try {
            tmr1_->setEnabled(false);
        } catch (...) {
            // Nothing runs, so nothing is to stop.
        }
    }
}

// ---- Appearance --------------------------------------------------------------------------

qint32 Ticker::BackColor() const
{
    return engine_.BackColor();
}

void Ticker::setBackColor(qint32 New_BackColor)
{
    engine_.setBackColor(New_BackColor);
    update();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

qint32 Ticker::ForeColor() const
{
    return engine_.ForeColor();
}

void Ticker::setForeColor(qint32 New_ForeColor)
{
    engine_.setForeColor(New_ForeColor);
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

qint32 Ticker::ForeNewColor() const
{
    return engine_.ForeNewColor();
}

void Ticker::setForeNewColor(qint32 New_ForeNewColor)
{
    engine_.setForeNewColor(New_ForeNewColor);
    emit PropertyChanged(QStringLiteral("ForeNewColor"));
}

bool Ticker::Enabled() const
{
    return isEnabled();
}

void Ticker::setEnabled(bool New_Enabled)
{
    QWidget::setEnabled(New_Enabled);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QFont Ticker::Font() const
{
    return font_;
}

void Ticker::setFont(const QFont& New_Font)
{
    font_ = New_Font;
    textRowHeight_ = 0;
    // The widget's own font follows, so what Qt measures or shows for it (tooltips, accessible
    // text) matches the items.
    QWidget::setFont(New_Font);
    emit PropertyChanged(QStringLiteral("Font"));
}

qint32 Ticker::BorderStyle() const
{
    return borderStyle_;
}

void Ticker::setBorderStyle(qint32 New_BorderStyle)
{
    if (New_BorderStyle != 0 && New_BorderStyle != 1)
        throw ProgramError(380, QStringLiteral("Ticker"),
                           QCoreApplication::translate("ProgramError", "Invalid property value"));
    borderStyle_ = New_BorderStyle;
    engine_.setStripWidth(Inner().width());
    update();
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

qint16 Ticker::MousePointer() const
{
    return mousePointer_;
}

void Ticker::setMousePointer(qint16 New_MousePointer)
{
    if (!IsMousePointer(New_MousePointer))
        throw ProgramError(380, QStringLiteral("Ticker"),
                           QCoreApplication::translate("ProgramError", "Invalid property value"));
    mousePointer_ = New_MousePointer;
    emit PropertyChanged(QStringLiteral("MousePointer"));
}

QPixmap Ticker::MouseIcon() const
{
    return mouseIcon_;
}

void Ticker::setMouseIcon(const QPixmap& New_MouseIcon)
{
    mouseIcon_ = New_MouseIcon;
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

QString Ticker::ToolTipText() const
{
    return toolTipText_;
}

void Ticker::setToolTipText(const QString& New_ToolTipText)
{
    toolTipText_ = New_ToolTipText;
    emit PropertyChanged(QStringLiteral("ToolTipText"));
}

void Ticker::AboutBox()
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    tr("Ticker control by Orvenix"), QMessageBox::Ok, this);
    const NestedLoop loop([&box] { box.reject(); });
    box.exec();
}

// ---- Stored properties -------------------------------------------------------------------

void Ticker::InitProperties()
{
    engine_.setSpeed(1);
    interval_ = 1;
    engine_.setDirectionValue(0);
    ResizeSlots(5);
    engine_.setForeNewColor(-1);
    ResetText();
    StopText();
}

namespace {

QFont AmbientFont(const QWidget* control)
{
    return control->parentWidget() ? control->parentWidget()->font() : QApplication::font();
}

} // namespace

void Ticker::ReadProperties(const PropertyBag& bag)
{
    setBackColor(ReadLong(bag, QStringLiteral("BackColor"), qint32(0x8000000F)));
    setForeColor(ReadLong(bag, QStringLiteral("ForeColor"), qint32(0x80000012)));
    setForeNewColor(ReadLong(bag, QStringLiteral("ForeNewColor"), qint32(0x80000012)));
    setEnabled(ReadTyped<bool>(bag, QStringLiteral("Enabled"), true));
    setFont(ReadTyped<QFont>(bag, QStringLiteral("Font"), AmbientFont(this)));
    setBorderStyle(ReadLong(bag, QStringLiteral("BorderStyle"), 0));
    setMouseIcon(ReadTyped<QPixmap>(bag, QStringLiteral("MouseIcon"), QPixmap()));
    const qint32 pointer = ReadLong(bag, QStringLiteral("MousePointer"), 0);
    if (pointer < std::numeric_limits<qint16>::min() ||
        pointer > std::numeric_limits<qint16>::max())
        throw TypeMismatch(QStringLiteral("MousePointer"));
    setMousePointer(qint16(pointer));
    setToolTipText(ReadTyped<QString>(bag, QStringLiteral("ToolTipText"), QString()));
    engine_.SetCurrentTag(ReadTyped<QString>(bag, QStringLiteral("Tag"), QStringLiteral("Tag")));
    interval_ = ReadLong(bag, QStringLiteral("Interval"), 1);
    engine_.setDirectionValue(ReadLong(bag, QStringLiteral("Direction"), 0));
    const QVariant speed = bag.ReadProperty(QStringLiteral("Speed"), 1.0);
    bool ok = false;
    const double speedValue = speed.toDouble(&ok);
    if (!ok || speed.typeId() == QMetaType::QString)
        throw TypeMismatch(QStringLiteral("Speed"));
    engine_.setSpeed(speedValue);
    const qint32 cache = ReadLong(bag, QStringLiteral("Cache"), 5);
    if (cache < std::numeric_limits<qint16>::min() || cache > std::numeric_limits<qint16>::max() ||
        !ResizeSlots(qint16(cache)))
        throw ProgramError(380, QStringLiteral("Ticker"),
                           QCoreApplication::translate("ProgramError", "Invalid property value"));
    SetPicture(ReadTyped<QPixmap>(bag, QStringLiteral("Picture"), QPixmap()));
}

void Ticker::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor(), qint32(-1));
    bag.WriteProperty(QStringLiteral("ForeColor"), ForeColor(), qint32(0x0080FF80));
    bag.WriteProperty(QStringLiteral("ForeNewColor"), ForeNewColor(), qint32(-1));
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("Font"), font_, AmbientFont(this));
    bag.WriteProperty(QStringLiteral("BorderStyle"), borderStyle_, qint32(0));
    bag.WriteProperty(QStringLiteral("MouseIcon"), mouseIcon_, QPixmap());
    bag.WriteProperty(QStringLiteral("MousePointer"), qint32(mousePointer_), qint32(0));
    bag.WriteProperty(QStringLiteral("ToolTipText"), toolTipText_, QString());
    bag.WriteProperty(QStringLiteral("Cache"), qint32(Cache()), qint32(5));
    bag.WriteProperty(QStringLiteral("Tag"), Tag(), QStringLiteral("tag"));
    bag.WriteProperty(QStringLiteral("Interval"), interval_, qint32(1));
    bag.WriteProperty(QStringLiteral("Direction"), Direction(), qint32(0));
    bag.WriteProperty(QStringLiteral("Speed"), Speed(), 1.0);
    bag.WriteProperty(QStringLiteral("Picture"), picture_, QPixmap());
}

// ---- Input -------------------------------------------------------------------------------

Ticker::Hit Ticker::HitTest(QPointF point) const
{
    for (qint16 i = engine_.Cache(); i >= engine_.LowestSlot(); --i) {
        const TickerEngine::Item& item = engine_.SlotItem(i);
        if (!item.Exists)
            continue;
        const QRect text = TextRect(i, item.Shown.TextLeft);
        if (text.contains(point.toPoint()))
            return {i, false, point - text.topLeft()};
        const QRect icon = IconRect(i, item.Shown.IconLeft);
        if (icon.contains(point.toPoint()))
            return {i, true, point - icon.topLeft()};
    }
    return {0, false, point};
}

void Ticker::ApplyPointer(const Hit& hit)
{
    const SlotView* view = hit.Slot && !hit.OnPicture ? &views_[size_t(hit.Slot)] : nullptr;
    const qint16 pointer = view ? view->MousePointer : mousePointer_;
    const QPixmap& icon = view ? view->MouseIcon : mouseIcon_;
    setCursor(PointerCursor(pointer, icon));
    // A headline is outside text: never read as rich text.
    setToolTip(!view                         ? QString()
               : view->ItemToolTip.isEmpty() ? view->ToolTipText
                                             : Qt::convertFromPlainText(view->ItemToolTip));
}

void Ticker::mousePressEvent(QMouseEvent* event)
{
    pressed_ = HitTest(event->position());
    if (pressed_.Slot && pressed_.OnPicture)
        return;
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                   float(pressed_.Local.x()), float(pressed_.Local.y()));
}

void Ticker::mouseMoveEvent(QMouseEvent* event)
{
    const Hit hit = HitTest(event->position());
    ApplyPointer(hit);
    if (hit.Slot && !hit.OnPicture)
        emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()),
                       float(hit.Local.x()), float(hit.Local.y()));
}

void Ticker::mouseReleaseEvent(QMouseEvent* event)
{
    const Hit hit = HitTest(event->position());
    if (!(hit.Slot && hit.OnPicture))
        emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                     float(hit.Local.x()), float(hit.Local.y()));
    if (event->button() == Qt::LeftButton && hit.Slot && hit.Slot == pressed_.Slot &&
        hit.OnPicture == pressed_.OnPicture) {
        const TickerEngine::Item& item = engine_.SlotItem(hit.Slot);
        engine_.SetCurrentTag(hit.OnPicture ? item.IconTag : item.Link);
        emit Click();
    }
}

void Ticker::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = HitTest(event->position());
    if (event->button() != Qt::LeftButton || !hit.Slot)
        return;
    const TickerEngine::Item& item = engine_.SlotItem(hit.Slot);
    engine_.SetCurrentTag(hit.OnPicture ? item.IconTag : item.Link);
    // The first click of the pair raised Click already; the release that follows must not.
    pressed_ = Hit{};
    emit DblClick();
}

void Ticker::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || text[0].unicode() > 255) {
        QWidget::keyPressEvent(event);
        return;
    }
    qint16 keyAscii = qint16(text[0].unicode());
    emit KeyPress(keyAscii);
}

void Ticker::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    qint16 keyCode = KeyCode(event);
    qint16 shift = ShiftCode(event->modifiers());
    emit KeyUp(keyCode, shift);
}

// ---- Comforts ----------------------------------------------------------------------------

// Positions the next paint starts from, after items were placed other than by a tick.
void Ticker::KeepShown()
{
    for (qint16 j = engine_.LowestSlot(); j <= engine_.Cache(); ++j)
        shownBefore_[size_t(j)] = engine_.SlotItem(j).Shown;
}

void Ticker::setPauseOnHover(bool on)
{
    pauseOnHover_ = on;
    if (tmr1_)
        EnableTicks();
}

bool Ticker::Held() const
{
    return pauseOnHover_ && hovered_;
}

void Ticker::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    if (tmr1_)
        EnableTicks();
}

void Ticker::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    if (tmr1_)
        EnableTicks();
}

void Ticker::MoveByHand(int wheelDelta)
{
    engine_.MoveBy(TickerEngine::HandStep(engine_.StripWidth(), wheelDelta));
    KeepShown();
    update();
}

void Ticker::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    if (turn == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    MoveByHand(turn);
    event->accept();
}

void Ticker::SetItemToolTip(const QString& text)
{
    if (engine_.SlotItem(engine_.LastSlot()).Exists)
        views_[size_t(engine_.LastSlot())].ItemToolTip = text;
}

QString Ticker::ItemToolTip(qint16 slot) const
{
    return engine_.SlotItem(slot).Exists ? views_[size_t(slot)].ItemToolTip : QString();
}

void Ticker::MarkWatched()
{
    const qint16 slot = engine_.LastSlot();
    if (!engine_.SlotItem(slot).Exists)
        return;
    views_[size_t(slot)].Watched = true;
    RenderText(slot);
    update();
}

void Ticker::MarkSource(int labelLength, qint32 color)
{
    const qint16 slot = engine_.LastSlot();
    if (!engine_.SlotItem(slot).Exists)
        return;
    views_[size_t(slot)].LabelLength = std::max(0, labelLength);
    views_[size_t(slot)].SourceColor = color;
    RenderText(slot);
    update();
}

bool Ticker::Watched(qint16 slot) const
{
    return engine_.SlotItem(slot).Exists && views_[size_t(slot)].Watched;
}

void Ticker::setWatchColor(qint32 color)
{
    watchColor_ = color;
    for (qint16 j = engine_.LowestSlot(); j <= engine_.Cache(); ++j)
        if (engine_.SlotItem(j).Exists && views_[size_t(j)].Watched)
            RenderText(j);
    update();
}

void Ticker::Recolor(qint32 foreColor, qint32 foreNewColor, qint32 backColor)
{
    engine_.Recolor(foreColor, foreNewColor, backColor);
    for (qint16 j = engine_.LowestSlot(); j <= engine_.Cache(); ++j) {
        const TickerEngine::Item& item = engine_.SlotItem(j);
        if (!item.Exists)
            continue;
        RenderPicture(j);
        RenderText(j);
    }
    update();
}

void Ticker::Activate(qint16 slot)
{
    const TickerEngine::Item& item = engine_.SlotItem(slot);
    if (!item.Exists)
        return;
    engine_.SetCurrentTag(item.Link);
    emit Click();
}

QRect Ticker::ShownTextRect(qint16 slot) const
{
    return TextRect(slot, engine_.SlotItem(slot).Shown.TextLeft);
}

void Ticker::RefontItems(const QFont& font)
{
    std::vector<float> margins(views_.size(), 0);
    for (qint16 j = engine_.LowestSlot(); j <= engine_.Cache(); ++j) {
        const TickerEngine::Item& item = engine_.SlotItem(j);
        if (item.Exists)
            margins[size_t(j)] = item.TextWidth - float(MeasureText(item.Text).width());
    }
    setFont(font);
    engine_.Remeasure(margins);
    for (qint16 j = engine_.LowestSlot(); j <= engine_.Cache(); ++j) {
        if (!engine_.SlotItem(j).Exists)
            continue;
        views_[size_t(j)].Font = font_;
        RenderText(j);
    }
    KeepShown();
    update();
}
