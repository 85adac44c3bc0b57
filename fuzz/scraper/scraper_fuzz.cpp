#include "fuzz/scraper/ScraperFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunScraperInput(data, size);
    return 0;
}
