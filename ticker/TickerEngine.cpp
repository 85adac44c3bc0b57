#include "ticker/TickerEngine.h"

#include "platform/ProgramError.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TickerEngine::TickerEngine(Host& host, qint16 cache) : host_(host)
{
    positions_.resize(size_t(qMax<qint16>(cache, 0)) + 1);
    items_.resize(positions_.size());
}

qint32 TickerEngine::WholeOrThrow(double value)
{
    if (std::isnan(value))
        throw ProgramError(
            340, QStringLiteral("Ticker"),
            QCoreApplication::translate("ProgramError", "Control array element does not exist"));
    const auto whole = Whole(value);
    if (!whole)
        throw ProgramError(6, QStringLiteral("Ticker"),
                           QCoreApplication::translate("ProgramError", "Overflow"));
    return *whole;
}

const TickerEngine::Item& TickerEngine::SlotItem(qint16 slot) const
{
    static const Item none;
    if (slot < 1 || size_t(slot) >= items_.size())
        return none;
    return items_[size_t(slot)];
}

TickerEngine::Item* TickerEngine::Existing(qint16 slot)
{
    if (slot < 1 || size_t(slot) >= items_.size() || !items_[size_t(slot)].Exists)
        return nullptr;
    return &items_[size_t(slot)];
}

// Widths of a slot that does not exist are NaN, so every step that needs them fails quietly in
// a tick (comparisons are false, rounding fails) and loudly elsewhere.
double TickerEngine::TextWidth(qint16 slot)
{
    const Item* item = Existing(slot);
    return item ? double(item->TextWidth) : kNaN;
}

double TickerEngine::PictureWidth(qint16 slot)
{
    const Item* item = Existing(slot);
    return item ? double(item->PictureWidth) : kNaN;
}

bool TickerEngine::IsNew(qint16 slot) const
{
    const Item& item = SlotItem(slot);
    return item.Exists && item.TextColor == foreNewColor_;
}

TickerEngine::Added TickerEngine::AddItem(const QString& text)
{
    const qint16 cache = Cache();
    if (cache < 1)
        throw ProgramError(9, QStringLiteral("Ticker"),
                           QCoreApplication::translate("ProgramError", "Subscript out of range"));

    Added added;
    const qint16 i = lastSlot_ < 2 ? cache : qint16(lastSlot_ - 1);
    lastSlot_ = i;
    added.Slot = i;
    added.Created = i < lowestSlot_ || !hasItems_;
    added.First = !hasItems_;

    Item& item = items_[size_t(i)];
    // Where the overwritten item's text ended, for a head that keeps its place.
    const double previousEnd = double(positions_[size_t(i)].TextLeft) + double(item.TextWidth);
    if (added.Created) {
        item = Item{};
        item.Exists = true;
        item.Link = currentTag_;
        item.IconTag = iconTag_;
        item.TextTop = WholeOrThrow((32.0 - host_.LineHeight()) / 2.0);
        item.TextBackColor = backColor_;
    } else {
        item.IconTag = iconTag_;
    }
    const QSizeF measured = host_.MeasureText(text);
    item.Text = text;
    item.TextColor = foreNewColor_;
    item.TextWidth = float(measured.width()) + (added.Created ? 5.0f : 10.0f);
    item.TextHeight = float(measured.height());
    item.PictureWidth = float(pictureSize_.width());
    item.PictureHeight = float(pictureSize_.height());
    item.PictureBackColor = backColor_;
    if (!added.Created)
        positions_[size_t(i)].TextLeft =
            WholeOrThrow(double(positions_[size_t(i)].IconLeft) + double(item.PictureWidth));

    const qint16 lowestBefore = lowestSlot_;
    if (added.First)
        PlaceFirst(i);
    else
        PlaceNext(i, lowestBefore, previousEnd);
    lowestSlot_ = qMin(lowestSlot_, i);
    // An overwritten slot may have been the tail, or the head's neighbour that the tail must
    // be: the chain ends next to the head on the far side, and items leaving the strip are
    // attached there.
    if (!added.Created && (direction_ == 0 || direction_ == 1))
        tailSlot_ = direction_ == 0 ? (headSlot_ == lowestSlot_ ? Cache() : qint16(headSlot_ - 1))
                                    : (headSlot_ == Cache() ? lowestSlot_ : qint16(headSlot_ + 1));
    RelayoutItems();
    return added;
}

void TickerEngine::PlaceFirst(qint16 i)
{
    headSlot_ = Cache();
    tailSlot_ = Cache();
    hasItems_ = true;
    Position& p = positions_[size_t(i)];
    if (direction_ == 0) {
        p.IconLeft = WholeOrThrow(double(stripWidth_));
        p.TextLeft = WholeOrThrow(double(p.IconLeft) + PictureWidth(i));
    } else if (direction_ == 1) {
        p.IconLeft = 0;
        p.TextLeft = WholeOrThrow(PictureWidth(i));
    }
}

void TickerEngine::PlaceNext(qint16 i, qint16 lowestBefore, double previousEnd)
{
    Position& p = positions_[size_t(i)];
    // The head anchors the whole chain (RelayoutItems lays every other item out from it), so an
    // item that overwrites the head stays at the exit edge where the head was: its left edge
    // under Direction 0 (kept by the reuse), its right edge under Direction 1. Placed like any
    // other item it would carry the whole chain off the strip.
    if (i == headSlot_) {
        if (direction_ == 1) {
            p.TextLeft = WholeOrThrow(previousEnd - TextWidth(i));
            p.IconLeft = WholeOrThrow(double(p.TextLeft) - PictureWidth(i));
        }
        return;
    }
    const qint16 cache = Cache();
    if (direction_ == 0) {
        if (i == headSlot_ - 1) {
            p.TextLeft = WholeOrThrow(double(At(headSlot_).IconLeft) - TextWidth(i));
            p.IconLeft = WholeOrThrow(double(p.TextLeft) - PictureWidth(i));
            headSlot_ = i;
        } else {
            p.IconLeft = WholeOrThrow(double(At(cache).TextLeft) - TextWidth(cache));
            p.TextLeft = WholeOrThrow(double(p.IconLeft) - PictureWidth(i));
        }
    } else if (direction_ == 1) {
        const qint16 anchor = i == tailSlot_ - 1 ? headSlot_ : lowestBefore;
        p.TextLeft = WholeOrThrow(double(At(anchor).IconLeft) - TextWidth(i));
        p.IconLeft = WholeOrThrow(double(p.TextLeft) - PictureWidth(i));
        if (i == tailSlot_ - 1)
            tailSlot_ = i;
    }
}

void TickerEngine::RelayoutItems()
{
    if (!hasItems_ || (direction_ != 0 && direction_ != 1))
        return;
    const qint16 cache = Cache();
    auto place = [&](qint16 j, double iconLeft, double textLeft) {
        Position& p = positions_[size_t(j)];
        p.IconLeft = WholeOrThrow(iconLeft);
        p.TextLeft = WholeOrThrow(textLeft);
    };
    if (direction_ == 0) {
        for (qint16 j = qint16(headSlot_ + 1); j <= cache; ++j) {
            const double iconLeft = WholeOrThrow(At(j - 1).TextLeft + TextWidth(j - 1));
            place(j, iconLeft, iconLeft + PictureWidth(j));
        }
        if (tailSlot_ != cache) {
            for (qint16 j = lowestSlot_; j <= headSlot_ - 1; ++j) {
                const qint16 p = j == lowestSlot_ ? cache : qint16(j - 1);
                const double iconLeft = WholeOrThrow(At(p).TextLeft + TextWidth(p));
                place(j, iconLeft, iconLeft + PictureWidth(j));
            }
        }
    } else {
        for (qint16 j = qint16(headSlot_ - 1); j >= lowestSlot_; --j) {
            const double next = At(j + 1).IconLeft;
            place(j, next - TextWidth(j) - PictureWidth(j), next - TextWidth(j));
        }
        if (headSlot_ != cache) {
            for (qint16 j = cache; j >= tailSlot_; --j) {
                const double next = At(j == cache ? lowestSlot_ : qint16(j + 1)).IconLeft;
                place(j, next - TextWidth(j) - PictureWidth(j), next - TextWidth(j));
            }
        }
    }
    for (qint16 j = lowestSlot_; j <= cache; ++j)
        if (Item* item = Existing(j))
            item->Shown = At(j);
}

void TickerEngine::Tick(qint32 lMilliseconds)
{
    if (lMilliseconds < 1)
        return;
    if (direction_ == 0)
        TickLeft();
    else if (direction_ == 1)
        TickRight();
}

void TickerEngine::ArmIfNew(qint16 slot, const Item& item)
{
    if (item.TextColor == foreNewColor_)
        host_.ArmColorTimer(slot);
}

void TickerEngine::TickLeft()
{
    const qint16 cache = Cache();
    const double width = stripWidth_;
    for (qint16 i = lowestSlot_; i <= cache; ++i) {
        Position& p = positions_[size_t(i)];
        if (auto v = Whole(p.IconLeft - speed_))
            p.IconLeft = *v;
        if (auto v = Whole(p.TextLeft - speed_))
            p.TextLeft = *v;
        Item* item = Existing(i);
        if (!item)
            continue;
        if (p.IconLeft < stripWidth_)
            item->Shown = p;
        if (double(p.IconLeft) + double(item->TextWidth) + double(item->PictureWidth) <= 0) {
            const auto iconLeft = lowestSlot_ == cache
                                      ? Whole(width - PictureWidth(cache))
                                      : Whole(At(tailSlot_).TextLeft + TextWidth(tailSlot_));
            if (iconLeft)
                p.IconLeft = *iconLeft;
            if (auto v = Whole(p.IconLeft + double(item->PictureWidth)))
                p.TextLeft = *v;
            tailSlot_ = i;
            item->Shown.TextLeft = p.TextLeft;
            ArmIfNew(i, *item);
        }
        if (p.IconLeft <= 0)
            headSlot_ = i;
    }
}

void TickerEngine::TickRight()
{
    const qint16 cache = Cache();
    const double width = stripWidth_;
    for (qint16 i = cache; i >= lowestSlot_; --i) {
        Position& p = positions_[size_t(i)];
        if (auto v = Whole(p.IconLeft + speed_))
            p.IconLeft = *v;
        if (auto v = Whole(p.TextLeft + speed_))
            p.TextLeft = *v;
        Item* item = Existing(i);
        if (!item)
            continue;
        const double textWidth = item->TextWidth;
        if (p.TextLeft + textWidth > 0)
            item->Shown = p;
        if (p.IconLeft > stripWidth_) {
            if (lowestSlot_ == cache) {
                // A single item re-enters at the left edge, as it first entered.
                p.IconLeft = 0;
                if (auto v = Whole(double(item->PictureWidth)))
                    p.TextLeft = *v;
            } else {
                if (auto v = Whole(At(tailSlot_).IconLeft - textWidth))
                    p.TextLeft = *v;
                if (auto v = Whole(p.TextLeft - double(item->PictureWidth)))
                    p.IconLeft = *v;
            }
            tailSlot_ = i;
            ArmIfNew(i, *item);
        }
        if (p.TextLeft + textWidth > width)
            headSlot_ = i;
    }
}

void TickerEngine::setDirection(qint32 direction)
{
    direction_ = direction;
    const qint16 cache = Cache();
    if (hasItems_ && direction == 0) {
        double best = 99999;
        qint16 found = 0;
        auto examine = [&](qint16 i) {
            const double end = At(i).TextLeft + TextWidth(i);
            if (end > 0 && end < best) {
                best = end;
                found = i;
            }
        };
        for (qint16 i = headSlot_; i >= lowestSlot_; --i)
            examine(i);
        for (qint16 i = cache; i >= tailSlot_ && i >= 1; --i)
            examine(i);
        if (found) {
            headSlot_ = found;
            tailSlot_ = found == lowestSlot_ ? cache : qint16(found - 1);
        }
    } else if (hasItems_ && direction == 1) {
        double best = 0;
        qint16 found = 0;
        auto examine = [&](qint16 i) {
            if (!Existing(i))
                return;
            const double left = At(i).IconLeft;
            if (left > 0 && left < stripWidth_ && left > best) {
                best = left;
                found = i;
            }
        };
        for (qint16 i = headSlot_; i <= cache; ++i)
            examine(i);
        for (qint16 i = lowestSlot_; i <= headSlot_; ++i)
            examine(i);
        if (found) {
            headSlot_ = found;
            tailSlot_ = found == cache ? lowestSlot_ : qint16(found + 1);
        }
    }
    RelayoutItems();
}

void TickerEngine::SetTag(const QString& tag)
{
    if (Item* item = Existing(lastSlot_))
        item->Link = tag;
    else
        currentTag_ = tag;
}

void TickerEngine::SetIconTag(const QString& tag)
{
    iconTag_ = tag;
}

void TickerEngine::SetPictureSize(QSizeF size)
{
    pictureSize_ = size;
}

void TickerEngine::SetCurrentTag(const QString& tag)
{
    currentTag_ = tag;
}

void TickerEngine::Reset()
{
    for (Item& item : items_)
        item = Item{};
    lowestSlot_ = kNoSlot;
    tailSlot_ = 0;
    hasItems_ = false;
    lastSlot_ = 0;
}

bool TickerEngine::Resize(qint16 cache)
{
    if (cache < 0 || cache >= kNoSlot)
        return false;
    positions_.resize(size_t(cache) + 1);
    items_.resize(positions_.size());
    return true;
}

void TickerEngine::TurnNormal(qint16 slot)
{
    if (Item* item = Existing(slot))
        item->TextColor = foreColor_;
}

void TickerEngine::MoveBy(qint32 pixels)
{
    if (!hasItems_ || pixels == 0 || (direction_ != 0 && direction_ != 1))
        return;
    // Re-chaining for the other way is what reversing the strip does; one pixel a step keeps
    // every wrap exactly where a tick would put it.
    const qint32 direction = direction_;
    const double speed = speed_;
    const qint32 way = pixels < 0 ? 0 : 1;
    if (way != direction)
        setDirection(way);
    speed_ = 1;
    for (qint64 n = std::abs(qint64(pixels)); n > 0; --n)
        way == 0 ? TickLeft() : TickRight();
    speed_ = speed;
    if (way != direction)
        setDirection(direction);
}

qint32 TickerEngine::HandStep(qint32 stripWidth, int wheelDelta)
{
    return qint32(std::lround(double(qMax(stripWidth, 0)) / 10.0 * wheelDelta / 120.0));
}

std::vector<qint16> TickerEngine::VisibleSlots() const
{
    std::vector<qint16> visible;
    if (!hasItems_)
        return visible;
    const auto reaches = [this](qint32 left, float size) {
        return left<stripWidth_&& double(left) + double(size)> 0;
    };
    for (qint16 i = lowestSlot_; i <= Cache(); ++i) {
        const Item& item = SlotItem(i);
        if (item.Exists && (reaches(item.Shown.IconLeft, item.PictureWidth) ||
                            reaches(item.Shown.TextLeft, item.TextWidth)))
            visible.push_back(i);
    }
    std::sort(visible.begin(), visible.end(), [this](qint16 a, qint16 b) {
        return SlotItem(a).Shown.IconLeft < SlotItem(b).Shown.IconLeft;
    });
    return visible;
}

qint16 TickerEngine::SlotNearest(qint32 x) const
{
    qint16 nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (qint16 i : VisibleSlots()) {
        const Item& item = SlotItem(i);
        const double left = item.Shown.TextLeft;
        const double right = left + double(item.TextWidth);
        if (x >= left && x < right)
            return i;
        const double distance = std::abs((left + right) / 2 - x);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void TickerEngine::Recolor(qint32 foreColor, qint32 foreNewColor, qint32 backColor)
{
    for (Item& item : items_) {
        if (!item.Exists)
            continue;
        item.TextColor = item.TextColor == foreNewColor_ ? foreNewColor : foreColor;
        item.TextBackColor = backColor;
        item.PictureBackColor = backColor;
    }
    foreColor_ = foreColor;
    foreNewColor_ = foreNewColor;
    backColor_ = backColor;
}

void TickerEngine::Remeasure(const std::vector<float>& margins)
{
    for (size_t slot = 1; slot < items_.size() && slot < margins.size(); ++slot) {
        Item& item = items_[slot];
        if (!item.Exists)
            continue;
        const QSizeF measured = host_.MeasureText(item.Text);
        item.TextWidth = float(measured.width()) + margins[slot];
        item.TextHeight = float(measured.height());
        item.TextTop = WholeOrThrow((32.0 - host_.LineHeight()) / 2.0);
    }
    RelayoutItems();
}
