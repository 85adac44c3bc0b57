#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

struct FoundHeadline;
class HeadlineHistory;
class Ticker;

// Hands a headline the retrieval found to the strip: the start text first when the settings ask
// for it (then show, which brings the strip's window up), the caption (after its source's label
// and in its colour when it has them), its link, its tool tip,
// and the watched mark last.
void ShowHeadline(Ticker& ticker, const FoundHeadline& headline, const std::function<void()>& show);

// Keeps a headline the strip took in the history, arrived now.
void RememberHeadline(HeadlineHistory& history, const FoundHeadline& headline);

// Empties the strip for news of changed settings, resized first when a cache size is given: it
// shows that news is being downloaded until the next cycle's headlines come.
void StartStripOver(Ticker& ticker, std::optional<qint16> cache);
