#pragma once

#include "ticker/PropertyBag.h"
#include "ticker/TickerEngine.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class WindowScroller;
namespace Tempovar {
class CTempovar;
}

// The scrolling headline strip. Items are kept and moved by a TickerEngine; this widget keeps
// each slot's rendering (picture, then text and four blanks in the slot's colours and font),
// paints it where the engine puts it, and drives the ticks from a CTempovar while moving.
class Ticker : public QWidget, private TickerEngine::Host
{
    Q_OBJECT

  public:
    explicit Ticker(QWidget* parent = nullptr);
    ~Ticker() override;

    // Items.
    QString Caption() const;
    void setCaption(const QString& text);
    QVariant SetPicture(const QPixmap& new_picture);
    void SetIconTag(const QString& New_Tag);
    void SetTag(const QString& New_Tag);
    QString Tag() const;
    void setTag(const QString& New_Tag);
    QString GetTag() const;
    void ResetText();
    qint16 Cache() const;
    void setCache(qint16 New_Cache);
    void Refresh();

    // Scrolling.
    void StartText();
    void StopText();
    bool Moving() const;
    qint32 Direction() const;
    void setDirection(qint32 New_Direction);
    double Speed() const;
    void setSpeed(double New_Speed);
    qint32 Interval() const;
    void setInterval(qint32 New_Interval);

    // Appearance.
    qint32 BackColor() const;
    void setBackColor(qint32 New_BackColor);
    qint32 ForeColor() const;
    void setForeColor(qint32 New_ForeColor);
    qint32 ForeNewColor() const;
    void setForeNewColor(qint32 New_ForeNewColor);
    bool Enabled() const;
    void setEnabled(bool New_Enabled);
    QFont Font() const;
    void setFont(const QFont& New_Font);
    qint32 BorderStyle() const;
    void setBorderStyle(qint32 New_BorderStyle);
    qint16 MousePointer() const;
    void setMousePointer(qint16 New_MousePointer);
    QPixmap MouseIcon() const;
    void setMouseIcon(const QPixmap& New_MouseIcon);
    QString ToolTipText() const;
    void setToolTipText(const QString& New_ToolTipText);
    void AboutBox();

    // The program's comforts, none of them a stored property.
    // While set, the strip holds still under the pointer; it still counts as moving.
    bool PauseOnHover() const { return pauseOnHover_; }
    void setPauseOnHover(bool on);
    // The pointer holds the strip still now.
    bool Held() const;
    // Moves the items by hand, as a wheel turn of wheelDelta (120 a notch, positive rightwards).
    void MoveByHand(int wheelDelta);
    // The newest item's own tooltip (plain text), and that it is watched: drawn in the watch
    // colour for as long as it is new.
    void SetItemToolTip(const QString& text);
    QString ItemToolTip(qint16 slot) const;
    void MarkWatched();
    bool Watched(qint16 slot) const;
    // The newest item's text begins with a label of labelLength characters naming its source:
    // drawn in color (a colour value, or -1 for the item's own). Without a label, color is the
    // item's text colour once it is no longer new.
    void MarkSource(int labelLength, qint32 color);
    qint32 WatchColor() const { return watchColor_; }
    void setWatchColor(qint32 color);
    // Sets Font and gives it to every item held, measured again.
    void RefontItems(const QFont& font);
    // The height the items need: their 32-pixel row, or the font's line with a margin above and
    // below where that is taller, and the border.
    int ContentHeight() const;
    // New colours for every item held, new ones staying new.
    void Recolor(qint32 foreColor, qint32 foreNewColor, qint32 backColor);
    // What a click on a slot's text does: its link becomes the tag and Click is raised.
    void Activate(qint16 slot);

    // Stored properties: a new instance, restoring one, saving one.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The item ring and positions, for the host and for tests.
    const TickerEngine& Engine() const { return engine_; }
    // Where a slot's text box is drawn now, in the control's coordinates.
    QRect ShownTextRect(qint16 slot) const;
    // Whether the display server moved the strip's pixels last, not the toolkit.
    bool ServerDrawn() const { return serverDrawn_; }
    // The control's built-in item picture (the program's 32 x 32 icon).
    static QPixmap BuiltInPicture();
    // How many item images the program itself holds now (the display server may hold others).
    int ClientImages() const;

  public slots:
    // One tick of the scrolling timer.
    void tmr1_Timer(int lMilliseconds);

  signals:
    void Click();
    void DblClick();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void TextLoop();
    void Reset();
    // A property was assigned (its name as in the stored properties).
    void PropertyChanged(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    // What the pointer is over: a slot's text box, its picture box, or the background.
    struct Hit
    {
        qint16 Slot = 0;
        bool OnPicture = false;
        QPointF Local;
    };

    // A slot's own rendering and its colour timer. The images are made when first drawn and
    // kept only while the display server holds no copy of them; a revision names what they show.
    struct SlotView
    {
        QPixmap Text;
        QPixmap Picture;
        quint64 TextRevision = 0;
        quint64 PictureRevision = 0;
        QPixmap PictureSource;
        QFont Font;
        qint16 MousePointer = 0;
        QPixmap MouseIcon;
        QString ToolTipText;
        QString ItemToolTip;
        bool Watched = false;
        int LabelLength = 0;
        qint32 SourceColor = -1;
        QTimer* ColorTimer = nullptr;
    };

    QSizeF MeasureText(const QString& text) override;
    double LineHeight() override;
    void ArmColorTimer(qint16 slot) override;

    // One image of a slot as ForEachImage hands it on.
    struct ImageAt
    {
        qint16 Slot;
        bool IsText;
        QPoint At;
    };

    void tmrInterval_Timer(qint16 slot);
    void RenderText(qint16 slot);
    void RenderPicture(qint16 slot);
    const QPixmap& Image(const ImageAt& shown);
    quint32 ImageKey(const ImageAt& shown) const;
    quint64 ImageRevision(const ImageAt& shown) const;
    void DropHeldImage(const ImageAt& shown);
    void DestroySlots();
    bool ResizeSlots(qint16 cache);
    void EnableTicks();
    void PaintMoved();
    void KeepShown();
    bool ScrollOnServer(qint32 step);
    void ForEachImage(const QRect& area, const std::function<void(const ImageAt&)>& draw) const;
    QRect Inner() const;
    int TextRowHeight() const;
    int RowTop() const;
    QRect IconRect(qint16 slot, qint32 left) const;
    QRect TextRect(qint16 slot, qint32 left) const;
    Hit HitTest(QPointF point) const;
    void ApplyPointer(const Hit& hit);

    TickerEngine engine_;
    std::vector<SlotView> views_;
    std::vector<TickerEngine::Position> shownBefore_;
    std::shared_ptr<Tempovar::CTempovar> tmr1_;
    // Steady scrolling done by the display server, where there is one; while serverDrawn_ the
    // toolkit's copy of the strip is out of date.
    std::unique_ptr<WindowScroller> scroller_;
    bool serverDrawn_ = false;
    QPixmap picture_;
    QFont font_;
    // TextRowHeight of font_, asked for by every frame's geometry; 0 until measured.
    mutable int textRowHeight_ = 0;
    qint32 interval_ = 1;
    qint32 borderStyle_ = 0;
    qint16 mousePointer_ = 0;
    QPixmap mouseIcon_;
    QString toolTipText_;
    Hit pressed_;
    bool pauseOnHover_ = false;
    bool hovered_ = false;
    qint32 watchColor_ = 0x0000C0C0;
    quint64 revisions_ = 0;
};
