#pragma once

#include <QByteArray>

#include <optional>

class frmMain;

// What out-of-process tests may ask of a program started with ZARVANE_TEST_HOOKS=1, over the
// single-instance channel; without it nothing here is in force. Controls are found by their
// accessible name, their object name or a button's text, in the shown windows:
//   "press NAME"        clicks a button (after the answer, so a box it opens does not block it)
//   "enter NAME=TEXT"   puts the focus in a text box and types TEXT over what it holds
// ZARVANE_TEST_MINUTE_MS shortens the settings' minute, so that periods pass in seconds.
namespace TestHooks {

bool Enabled();
// Applies the shortened minute, when asked for, to the schedule.
void ApplyClock(frmMain& main);
// The answer to a test's request; nothing when it is none of the above or hooks are off.
std::optional<QByteArray> Answer(const QByteArray& request);

} // namespace TestHooks
