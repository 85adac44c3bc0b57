#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The window that shows the update server's message. Non-modal: the update goes on while it
// is open, and a later message replaces the text.
class frmMessage : public QDialog
{
    Q_OBJECT

  public:
    explicit frmMessage(QWidget* parent = nullptr);

    // The text as the window shows it: at most what a person reads in a window (64 KiB of
    // characters), with a note where it is cut.
    static QString Shown(const QString& text);
    static constexpr qsizetype kShownCharacters = 64 * 1024;
    void SetMessage(const QString& text);

    QPlainTextEdit* txtMessage() const { return txtMessage_; }
    QPushButton* cmdClose() const { return cmdClose_; }

  private:
    QPlainTextEdit* txtMessage_;
    QPushButton* cmdClose_;
};
