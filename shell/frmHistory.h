#pragma once

#include "core/HeadlineHistory.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The window of recent headlines: the history, newest first, narrowed by what is typed in the
// filter box; Enter or a double click opens a headline's link, as a click on the strip does.
class frmHistory : public QDialog
{
    Q_OBJECT

  public:
    explicit frmHistory(const HeadlineHistory& history, QWidget* parent = nullptr);

    // The history has changed: the list is built again, the filter and the chosen row kept.
    void Refresh();
    // The same, once, when the events of the moment are done: a cycle brings many headlines.
    void RefreshSoon();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OpenLink(QTreeWidgetItem* item);
    void ShowCurrent();

    const HeadlineHistory& history_;
    QList<PastHeadline> shown_; // the list's rows, in order
    bool refreshPending_ = false;
    QLineEdit* txtFilter = nullptr;
    QTreeWidget* lstHeadlines = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* cmdClose = nullptr;
};
