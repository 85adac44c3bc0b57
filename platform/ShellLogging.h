#pragma once

#include <QLoggingCategory>

// zarvane.shell: the strip's window and how it docks, from the window and from the dock backends.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
