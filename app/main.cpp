#include "app/ProgramOptions.h"
#include "app/modMain.h"
#include "platform/CommandLine.h"
#include "platform/DockFactory.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Before the application object: --help and --version need no display.
    const CommandLine command = ParseCommandLine(ArgumentsOf(argc, argv), true);
    if (command.Do != CommandLine::Run)
        return RunProgramOption(command, argc, argv);
    DockFactory::ChoosePlatform();
    ZarvaneApplication app(argc, argv);
    const int status = RunProgram(app, command.Arguments);
    // Qt's Wayland client can hang tearing down its event threads, one reader left waiting for
    // another that has already stopped. Everything is saved and the band withdrawn by now, so
    // the process ends without that teardown; the compositor frees what the connection held.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
