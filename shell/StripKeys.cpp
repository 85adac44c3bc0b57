#include "shell/StripKeys.h"

StripKey StripKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Enter carries the keypad modifier; nothing else may be held.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_F10 && held == Qt::ShiftModifier)
        return StripKey::Menu;
    if (held != Qt::NoModifier)
        return StripKey::None;
    switch (key) {
    case Qt::Key_Menu:
        return StripKey::Menu;
    case Qt::Key_Space:
        return StripKey::StartStop;
    case Qt::Key_Left:
        return StripKey::Left;
    case Qt::Key_Right:
        return StripKey::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return StripKey::Open;
    case Qt::Key_Escape:
        return StripKey::Release;
    case Qt::Key_H:
        return StripKey::History;
    default:
        return StripKey::None;
    }
}
