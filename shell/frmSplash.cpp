#include "shell/frmSplash.h"

#include "Version.h"
#include "platform/ProgramName.h"
#include "ticker/PngImage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QLabel* AddLabel(QVBoxLayout* layout, const QString& text, const QString& name, int pointSize,
                 bool bold)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    // Clicks on the texts reach the window, which closes on any click.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    return label;
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // A splash window gets no taskbar button and is never tiled. The type goes on the native
    // window only: a widget of splash type runs pending events when it is shown before the
    // event loop, which would reorder the start-up.
    winId();
    windowHandle()->setFlags((windowHandle()->flags() & ~Qt::WindowType_Mask) | Qt::SplashScreen);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kProgramName));
    setObjectName(QStringLiteral("frmSplash"));
    setStyleSheet(QStringLiteral("frmSplash { background: #0b1d2e; border: 1px solid #4a8ab8; }"
                                 "QLabel { color: #e8f0f6; }"));
    setAttribute(Qt::WA_StyledBackground);

    auto* face = new QHBoxLayout(this);
    face->setContentsMargins(24, 20, 28, 20);
    face->setSpacing(20);
    auto* imgLogo = new QLabel;
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // The program's icon, rendered at the logo's size when the program was built.
    imgLogo->setPixmap(PngImage(QStringLiteral(":/zarvane/icon96.png")));
    imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgLogo->setAccessibleName(tr("%1 logo").arg(QLatin1String(kProgramName)));
    face->addWidget(imgLogo, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    face->addLayout(texts);
    AddLabel(texts, QString::fromLatin1(kProgramName), QStringLiteral("lblProductName"), 20, true);
    AddLabel(texts, QCoreApplication::translate("frmSplash", "Real time financial news"),
             QStringLiteral("lblCompanyProduct"), 11, false);
    AddLabel(texts,
             VersionLine(ZARVANE_VERSION_MAJOR, ZARVANE_VERSION_MINOR, ZARVANE_VERSION_PATCH),
             QStringLiteral("lblVersion"), 10, true);
    AddLabel(texts, PlatformLine(), QStringLiteral("lblPlatform"), 9, false);
    texts->addSpacing(8);
    AddLabel(texts, QStringLiteral("Orvenix Software"), QStringLiteral("lblCompany"), 9, true);
    AddLabel(texts, QCoreApplication::translate("frmSplash", "News on your desktop, as it happens"),
             QStringLiteral("lblCompanyLine"), 9, false);

    setAccessibleName(QString::fromLatin1(kProgramName));
    setAccessibleDescription(tr("About %1: its version, the platform and the maker. Any key or "
                                "click closes it.")
                                 .arg(QLatin1String(kProgramName)));

    closeTimer_.setSingleShot(true);
    connect(&closeTimer_, &QTimer::timeout, this, &QWidget::close);
    closeTimer_.start(CloseAfterMs);

    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

frmSplash* frmSplash::Display()
{
    // One window at a time: a shown one stays, with the timer of its first showing.
    static QPointer<frmSplash> current;
    if (!current)
        current = new frmSplash;
    current->show();
    current->raise();
    return current;
}

QString frmSplash::VersionLine(int major, int minor, int revision)
{
    return QCoreApplication::translate("frmSplash", "Version %1.%2.%3")
        .arg(major)
        .arg(minor)
        .arg(revision);
}

QString frmSplash::PlatformLine()
{
    const QString system = QSysInfo::prettyProductName();
    const QString display = QGuiApplication::platformName();
    if (display.isEmpty())
        return system;
    return QStringLiteral("%1 (%2)").arg(
        system, display == QLatin1String("xcb") ? QStringLiteral("X11") : display);
}

void frmSplash::keyPressEvent(QKeyEvent*)
{
    close();
}

void frmSplash::mousePressEvent(QMouseEvent*)
{
    close();
}
