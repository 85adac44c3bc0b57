#pragma once

#include <Qt>

// What a key does on the focused strip; None leaves the key to the control.
enum class StripKey { None, Menu, StartStop, Left, Right, Open, Release, History };

StripKey StripKeyOf(int key, Qt::KeyboardModifiers modifiers);
