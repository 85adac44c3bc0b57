// zarvane-fetch: one HTTP transfer for the program, in a process of its own so that the program
// never maps libcurl and the score of libraries under it (TLS, IDN, LDAP, SSH, ...): they cost
// memory that the program could never give back (libcrypto cannot be unloaded). The program
// writes one request on standard input and reads one result from standard output; the helper
// takes nothing from its command line and logs nothing.
#include "news/fetch/CurlFetch.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// A request is an address and a few headers: anything near this size is not one.
constexpr qsizetype kMaxRequestBytes = 1024 * 1024;

bool readAll(int fd, QByteArray& out)
{
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || out.size() + got > kMaxRequestBytes)
            return false;
        out.append(buffer, got);
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

int main()
{
    if (isatty(STDIN_FILENO)) {
        std::fputs("zarvane-fetch runs the transfers of zarvane, which starts it; it reads its "
                   "request from a pipe.\n",
                   stderr);
        return 2;
    }
    QByteArray input;
    const bool read = readAll(STDIN_FILENO, input);
    const std::optional<FetchRequest> request = read ? FetchRequest::Decode(input) : std::nullopt;
    if (!request) {
        std::fputs("zarvane-fetch: not a request\n", stderr);
        return 2;
    }
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fputs("zarvane-fetch: libcurl could not be initialised\n", stderr);
        return 3;
    }
    const QByteArray result = CurlFetch(*request).Encode();
    curl_global_cleanup();
    return writeAll(STDOUT_FILENO, result) ? 0 : 3;
}
