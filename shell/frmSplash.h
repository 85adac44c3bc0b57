#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// The window that introduces the program at start and serves as the about box. It closes
// itself 10 seconds after it was created, on a key press or on a click.
class frmSplash : public QWidget
{
    Q_OBJECT

  public:
    static constexpr int CloseAfterMs = 10000;

    explicit frmSplash(QWidget* parent = nullptr);

    // Shows the one splash window, creating it when none is open; an open one keeps its timer.
    static frmSplash* Display();

    // "Version " + major.minor.revision in decimal.
    static QString VersionLine(int major, int minor, int revision);
    // The platform the program runs on, for the platform line.
    static QString PlatformLine();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QTimer closeTimer_;
};
