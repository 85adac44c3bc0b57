// What the connection test answers where it runs, from the interfaces alone: 1 or 0.
#include "core/CommonRoutines.h"

#include <cstdio>

int main()
{
    std::puts(IsOnline() ? "1" : "0");
    return 0;
}
