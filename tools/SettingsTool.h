#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

// One command of zarvane-settings on the per-user store ($XDG_CONFIG_HOME/zarvane/):
//   path                 where the store lives
//   list                 every stored value, scrambled ones shown in plain text
//   get NAME             one value, plain, as stored bytes
//   set NAME VALUE       writes a value, scrambled when the program keeps it scrambled
//   delete NAME          removes a value
//   export               the values in the text form that import reads
//   import [FILE|-]      writes the values of a text form (default: input), all or none
//   help                 the usage, on standard output (also --help; --version the version)
//   init [CODE]          stores first-run settings, so that values set next are kept by the
//                        program's first start (which would otherwise put its defaults over them)
//   import-opml FILE|-   adds the feeds of an OPML file to the user's own feeds, all or none
//   export-opml          the user's own feeds as an OPML 2.0 file
//   add-feed ADDRESS [NAME]  adds one feed of the user's own, from its address or from a web
//                        page that names one feed (several: refused, listing them); without a
//                        name, it takes the page's title for the feed, else the address's host
// Commands that write refuse while the program runs: it saves its settings at exit.
// Returns the exit status: 0 done, 1 failed, 2 wrong use, 3 the program is running.
QByteArray SettingsToolUsage();

int RunSettingsTool(const QList<QByteArray>& arguments, QIODevice& input, QByteArray* out,
                    QByteArray* err);
