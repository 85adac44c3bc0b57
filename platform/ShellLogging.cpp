#include "platform/ShellLogging.h"

Q_LOGGING_CATEGORY(lcShell, "zarvane.shell", QtWarningMsg)
