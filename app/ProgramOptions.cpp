#include "app/ProgramOptions.h"

#include "Version.h"
#include "core/Translations.h"
#include "platform/CommandLine.h"
#include "platform/InstanceChannel.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char kUsage[] = QT_TRANSLATE_NOOP(
    "ProgramOptions", "usage: zarvane [CODE]\n"
                      "       zarvane --status | --help | --version\n"
                      "Starts the Zarvane news ticker. CODE, used on the first start only, is the\n"
                      "distribution code.\n"
                      "  --status       whether Zarvane runs, its last download and what failed\n"
                      "  -h, --help     this text\n"
                      "  -v, --version  the program's version\n");

void Print(std::FILE* to, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
}

QByteArray Tr(const char* text)
{
    return QCoreApplication::translate("ProgramOptions", text).toLocal8Bit();
}

int Status()
{
    const auto answer = InstanceChannel::Ask(SingleInstance::SocketPath(), "status");
    if (answer) {
        // The answer's lines travel as one line, separated by tabs.
        Print(stdout, Tr(QT_TRANSLATE_NOOP("ProgramOptions", "Zarvane is running.")) + '\n' +
                          QByteArray(*answer).replace('\t', '\n') + '\n');
        return 0;
    }
    if (SingleInstance::IsRunning()) {
        Print(stderr,
              Tr(QT_TRANSLATE_NOOP("ProgramOptions", "Zarvane is running but does not answer.")) +
                  '\n');
        return 1;
    }
    Print(stdout, Tr(QT_TRANSLATE_NOOP("ProgramOptions", "Zarvane is not running.")) + '\n');
    return 3;
}

} // namespace

int RunProgramOption(const CommandLine& command, int argc, char** argv)
{
    // No display: only the session's language and the instance's socket.
    QCoreApplication app(argc, argv);
    InstallTranslations();
    switch (command.Do) {
    case CommandLine::Help:
        Print(stdout, Tr(kUsage));
        return 0;
    case CommandLine::Version:
        Print(stdout, "zarvane " ZARVANE_VERSION "\n");
        return 0;
    case CommandLine::Status:
        return Status();
    case CommandLine::WrongUse:
    case CommandLine::Run:
        break;
    }
    Print(stderr, "zarvane: " + command.Error.toLocal8Bit() + '\n' +
                      Tr(QT_TRANSLATE_NOOP("ProgramOptions", "Try 'zarvane --help'.")) + '\n');
    return 2;
}
