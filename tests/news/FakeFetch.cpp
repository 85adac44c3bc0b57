// Stands in for the transfer helper in tests, misbehaving as ZARVANE_FAKE_FETCH says: crash,
// status, garbage, truncated, flood, hang.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main()
{
    char buffer[4096];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    const char* variable = std::getenv("ZARVANE_FAKE_FETCH");
    const std::string mode = variable ? variable : "";
    if (mode == "crash")
        std::abort();
    if (mode == "status")
        return 3;
    if (mode == "garbage")
        std::fputs("hello", stdout);
    if (mode == "truncated")
        std::fputs("22:zarvane-fetch result 11:08:127.0", stdout);
    if (mode == "flood") {
        std::memset(buffer, 'x', sizeof buffer);
        for (int i = 0; i < 6 * 1024; ++i)
            if (std::fwrite(buffer, sizeof buffer, 1, stdout) != 1)
                return 1;
    }
    if (mode == "hang")
        pause();
    return 0;
}
