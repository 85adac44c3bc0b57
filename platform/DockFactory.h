#pragma once

#include "platform/DesktopDock.h"

#include <memory>

// Picks the way of docking; kept apart from DesktopDock, whose backends derive from it.
class DockFactory
{
  public:
    // Before the application object exists: picks the platform that docks best in this
    // session (see ChooseDock) unless the user named one in QT_QPA_PLATFORM.
    static void ChoosePlatform();

    // The way of docking that the running platform and the session offer; its name goes to
    // the zarvane.shell log.
    static std::unique_ptr<DesktopDock> Create();
};
