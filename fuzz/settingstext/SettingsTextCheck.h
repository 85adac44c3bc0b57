#pragma once

// What must hold for any text given to the settings import: it is either refused as a whole or
// read into values whose export reads back to the same values.

#include "tools/SettingsText.h"

#include <string>

inline std::string CheckSettingsText(const QByteArray& text)
{
    QString error;
    const auto values = ParseSettingsText(text, &error);
    if (!values)
        return error.isEmpty() ? "a refused text names no line" : std::string();
    const QByteArray exported = FormatSettingsText(*values);
    const auto again = ParseSettingsText(exported, &error);
    if (!again)
        return "an export does not read back: " + error.toStdString();
    if (*again != *values)
        return "an export reads back to other values";
    return {};
}
