#pragma once

#include <span>

// One name of HTML's table of named character references, without its ";". A legacy name may
// also stand without the ";" ("&copy 2026"). Some names stand for two characters.
struct NamedReference
{
    const char* name;
    char32_t first;
    char32_t second; // 0 when the name stands for one character
    bool legacy;
};

// The whole table, in byte order of the names.
std::span<const NamedReference> NamedReferences();

// The longest name in the table.
constexpr int LongestReferenceName = 31;
