#pragma once

#include <QByteArray>
#include <QList>

// The companies of the demo newswire and the headlines it publishes, in order. Headlines are
// page markup in UTF-8: some hold letters beyond ASCII, "&amp;" and inline tags, as real wires do.
struct DemoCompany
{
    const char* Symbol;
    const char* Name;
};

struct DemoHeadline
{
    const char* Symbol;
    const char* Markup;
};

const QList<DemoCompany>& DemoCompanies();
const QList<DemoHeadline>& DemoHeadlines();
