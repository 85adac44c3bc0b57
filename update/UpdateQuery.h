#pragma once

#include <QByteArray>

struct Settings;

// The query that follows the update address: the program's version digits, then the
// definitions version, distribution code and installation numbers as v, a, k and s.
QByteArray BuildUpdateQuery(const Settings& settings);

// The address of the update request: the stored update address, trimmed, and the query.
QByteArray UpdateRequestAddress(const Settings& settings);
