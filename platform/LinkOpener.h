#pragma once

#include <QObject>
#include <QUrl>

// The desktop's handler of web and mail links for as long as it lives: every
// QDesktopServices::openUrl of them runs xdg-open, whose own output goes to the debug log rather
// than to the terminal. A link that cannot be opened is logged every time; the first one is also
// reported, once, so the user learns that no browser can be started.
class LinkOpener : public QObject
{
    Q_OBJECT

  public:
    explicit LinkOpener(QObject* parent = nullptr);
    ~LinkOpener() override;

  public slots:
    void Open(const QUrl& url);

  signals:
    // The first link that could not be opened, as a message for the user.
    void Failed(const QString& message);

  private:
    bool told_ = false;
};
