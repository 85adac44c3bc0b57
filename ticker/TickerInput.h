#pragma once

#include <QCursor>
#include <QKeyEvent>
#include <QPixmap>
#include <QtGlobal>

// The control's input codes: buttons 1 left, 2 right, 4 middle; shift 1, control 2, alt 4;
// key codes of the virtual-key table; mouse pointers 0 to 15 and 99 (the custom MouseIcon).
qint16 ButtonCode(Qt::MouseButtons buttons);
qint16 ShiftCode(Qt::KeyboardModifiers modifiers);
qint16 KeyCode(const QKeyEvent* event);
bool IsMousePointer(qint16 pointer);
QCursor PointerCursor(qint16 pointer, const QPixmap& mouseIcon);
