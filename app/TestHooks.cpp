#include "app/TestHooks.h"

#include "app/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

bool Named(const QWidget& widget, const QString& name)
{
    if (widget.accessibleName() == name || widget.objectName() == name)
        return true;
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    return button && Plain(button->text()) == name;
}

// The shown control of that name and kind, from the most recently opened window on.
template <class Control> Control* FindControl(const QString& name)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (auto window = windows.crbegin(); window != windows.crend(); ++window) {
        if (!(*window)->isVisible())
            continue;
        for (Control* control : (*window)->findChildren<Control*>()) {
            if (control->isVisible() && control->isEnabled() && Named(*control, name))
                return control;
        }
    }
    return nullptr;
}

} // namespace

namespace TestHooks {

bool Enabled()
{
    return qEnvironmentVariable("ZARVANE_TEST_HOOKS") == QLatin1String("1");
}

void ApplyClock(frmMain& main)
{
    bool ok = false;
    const int minute = qEnvironmentVariableIntValue("ZARVANE_TEST_MINUTE_MS", &ok);
    if (Enabled() && ok && minute > 0)
        main.setMinuteMs(minute);
}

std::optional<QByteArray> Answer(const QByteArray& request)
{
    if (!Enabled())
        return std::nullopt;
    const bool press = request.startsWith("press ");
    const bool enter = request.startsWith("enter ") && request.contains('=');
    if (!press && !enter)
        return std::nullopt;
    const QByteArray rest = request.mid(6);
    const QString name = QString::fromUtf8(enter ? rest.left(rest.indexOf('=')) : rest);
    if (press) {
        QAbstractButton* button = FindControl<QAbstractButton>(name);
        if (!button)
            return "no button " + name.toUtf8();
        QTimer::singleShot(0, button, [button] { button->click(); });
        return QByteArray("pressed");
    }
    QLineEdit* box = FindControl<QLineEdit>(name);
    if (!box)
        return "no text box " + name.toUtf8();
    box->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    box->insert(QString::fromUtf8(rest.mid(rest.indexOf('=') + 1)));
    return QByteArray("entered");
}

} // namespace TestHooks
