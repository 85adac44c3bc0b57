// zarvane-settings: reads and writes the Zarvane settings of the user who runs it.

#include "Version.h"
#include "core/Translations.h"
#include "platform/CommandLine.h"
#include "platform/ProgramName.h"
#include "tools/SettingsTool.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

void Print(std::FILE* to, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
}

} // namespace

int main(int argc, char** argv)
{
    // The settings code names its store and start entry after the program, not after this tool.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
    InstallTranslations();
    const CommandLine command = ParseCommandLine(ArgumentsOf(argc, argv), false);
    switch (command.Do) {
    case CommandLine::Help:
        Print(stdout, SettingsToolUsage());
        return 0;
    case CommandLine::Version:
        Print(stdout, "zarvane-settings " ZARVANE_VERSION "\n");
        return 0;
    case CommandLine::WrongUse:
    case CommandLine::Status:
        Print(stderr,
              "zarvane-settings: " + command.Error.toLocal8Bit() + '\n' + SettingsToolUsage());
        return 2;
    case CommandLine::Run:
        break;
    }

    QList<QByteArray> arguments;
    for (const QString& argument : command.Arguments)
        arguments.append(argument.toLocal8Bit());
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    QByteArray out;
    QByteArray err;
    const int status = RunSettingsTool(arguments, input, &out, &err);
    Print(stdout, out);
    Print(stderr, err);
    return status;
}
