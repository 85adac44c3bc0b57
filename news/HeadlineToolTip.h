#pragma once

#include <QString>

// The tooltip of a headline: its whole text, its description under it (in lines of at most
// ToolTipLine characters, broken between words), the source's name and when it arrived; for a
// link with a user name before its host, which is never opened, the host it really leads to.
QString HeadlineToolTip(const QString& headline, const QString& source, const QString& arrived,
                        const QString& link = {}, const QString& description = {});
inline constexpr qsizetype ToolTipLine = 72;

// The body of the one notification a cycle raises for its watched headlines: the source's name,
// and how many more watched headlines came after the one it names.
QString WatchedNotice(const QString& source, int more);
