#pragma once

#include "core/OwnFeeds.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a feed of the user's own: its name, address and optional address for symbols. Add
// accepts only an entry that the check passes (an empty text); otherwise the check's text is
// told and the dialog stays open with what was typed. The address may be a web page's: of the
// feeds the page names, one is taken at once, several are listed to choose from. A link dropped
// on the dialog is taken as the address and added the same way.
class frmAddFeed : public QDialog
{
    Q_OBJECT

  public:
    // offered, when given, gets the feeds a page at the entry's address names.
    using Check = std::function<QString(const FeedEntry& entry, QList<FeedLink>* offered)>;
    using Tell = std::function<void(const QString& text)>;

    frmAddFeed(Check check, Tell tell, QWidget* parent = nullptr);

    // The entry as typed, cleaned.
    FeedEntry Entry() const;
    // A link given from outside (dropped here or on the strip): the address, and the host as
    // the name when there is none yet; then Add.
    void TakeLink(const QString& link);

    QLineEdit* txtFeedName;
    QLineEdit* txtFeedAddress;
    QLineEdit* txtSymbolAddress;
    QLabel* lblFoundFeeds;
    QComboBox* cboFoundFeeds; // the feeds a page offers, shown when there are several
    QPushButton* cmdAdd;
    QPushButton* cmdCancel;

  public slots:
    void accept() override;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    Check check_;
    Tell tell_;
};
