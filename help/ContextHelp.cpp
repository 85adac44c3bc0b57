#include "help/ContextHelp.h"

#include "help/HTMLHelp.h"

#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char property[] = "HelpContextID";
}

void SetHelpContextID(QWidget* widget, int id)
{
    widget->setProperty(property, id);
}

int HelpContextID(const QWidget* widget)
{
    return widget->property(property).toInt();
}

void ShowContextHelp(QWidget* window)
{
    QWidget* control = window->focusWidget() ? window->focusWidget() : window;
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (const int id = HelpContextID(w)) {
            HTMLHelp::ShowPopup(id, control);
            return;
        }
        if (w == window)
            break;
    }
}

QShortcut* InstallF1Help(QWidget* window)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [window] { ShowContextHelp(window); });
    return shortcut;
}
