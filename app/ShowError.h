#pragma once

#include "platform/ProgramError.h"

#include <QMessageBox>
#include <QString>

#include <functional>

// Set by ExitApplication before the forms unload, so a closing window can tell a shutdown from
// the user closing it.
bool Closing();
void setClosing(bool closing);

// Reports an error (or, without one, only the text) in a box titled "Zarvane"; with neither it
// shows nothing. The error's text is: text, a blank line, description, " (", number, ").".
void ShowError(const QString& text, const ProgramError* error = nullptr);

// A plain message box titled "Zarvane", also written to stderr so that a program without a
// console still leaves a trace.
void ShowMessage(QMessageBox::Icon icon, const QString& text);

// Tests replace the modal box; nullptr restores it.
using MessageBoxFunction =
    std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
void SetMessageBoxForTesting(MessageBoxFunction show);
