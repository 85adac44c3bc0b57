// The Qt Widgets baselines, in a dock window like the program's. With ITEMS above 0: a strip
// holding that many rendered headlines (a picture box and a text each, in the program's font and
// colours) that a QTimer scrolls one pixel every 16 ms, painting only the uncovered column. With
// ITEMS 0: the one-line Qt app, a label that shows one headline and does nothing else.
// Usage: qt_strip ITEMS X Y WIDTH HEIGHT
#include "Dock.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace {

constexpr int Picture = 32;

QFont HeadlineFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

QString Headline(int number)
{
    return QStringLiteral("Headline %1 of the bench wire: markets move on news    ").arg(number);
}

class Strip : public QWidget
{
  public:
    explicit Strip(int items)
    {
        const QFont font = HeadlineFont();
        const QFontMetrics metrics(font);
        for (int i = items; i >= 1; --i) {
            QPixmap text(metrics.horizontalAdvance(Headline(i)), metrics.height());
            text.fill(Qt::black);
            QPainter painter(&text);
            painter.setFont(font);
            painter.setPen(QColor(0, 0xC0, 0));
            painter.drawText(text.rect(), Qt::AlignLeft | Qt::AlignTop, Headline(i));
            lefts_.push_back(length_);
            length_ += Picture + text.width();
            texts_.push_back(text);
        }
        picture_ = QPixmap(Picture, Picture);
        picture_.fill(QColor(0x10, 0x24, 0x3C));
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect dirty = event->rect();
        painter.fillRect(dirty, Qt::black);
        // The items repeat round a ring; the strip shows it from `offset_` on.
        for (int x = -(offset_ % length_); x < width(); x += length_) {
            for (size_t i = 0; i < texts_.size(); ++i) {
                const int left = x + lefts_[i];
                if (left > dirty.right() || left + Picture + texts_[i].width() <= dirty.left())
                    continue;
                painter.drawPixmap(left, 0, picture_);
                painter.drawPixmap(left + Picture, (height() - texts_[i].height()) / 2, texts_[i]);
            }
        }
    }

  public:
    void Step()
    {
        ++offset_;
        scroll(-1, 0);
    }

  private:
    std::vector<QPixmap> texts_;
    std::vector<int> lefts_;
    QPixmap picture_;
    int length_ = 0;
    int offset_ = 0;
};

void ShowDocked(QWidget& window, const QRect& place)
{
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(place);
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    MakeDock(x11->connection(), xcb_window_t(window.winId()), place.x(), place.y(), place.width());
    window.show();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 6)
        return 2;
    const int items = atoi(argv[1]);
    const QRect place(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    if (items == 0) {
        QLabel line(Headline(1));
        line.setFont(HeadlineFont());
        ShowDocked(line, place);
        return app.exec();
    }
    Strip strip(items);
    strip.setAttribute(Qt::WA_OpaquePaintEvent);
    ShowDocked(strip, place);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &strip, &Strip::Step);
    timer.start(16);
    return app.exec();
}
