#include "news/CurlLibrary.h"

#include <dlfcn.h>

namespace {

// Every member of CurlLibrary, by the name libcurl exports it under with "curl_" before it.
#define ZARVANE_CURL_FUNCTIONS(F)                                                                  \
    F(global_init)                                                                                 \
    F(easy_init)                                                                                   \
    F(easy_cleanup)                                                                                \
    F(easy_setopt)                                                                                 \
    F(easy_getinfo)                                                                                \
    F(easy_strerror)                                                                               \
    F(multi_init)                                                                                  \
    F(multi_cleanup)                                                                               \
    F(multi_setopt)                                                                                \
    F(multi_add_handle)                                                                            \
    F(multi_remove_handle)                                                                         \
    F(multi_socket_action)                                                                         \
    F(multi_info_read)                                                                             \
    F(slist_append)                                                                                \
    F(slist_free_all)

struct Loaded
{
    CurlLibrary library{};
    bool ok = false;
    QString error;
};

template <typename Function> bool resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // The name the build's libcurl answers to at run time (its soname).
    void* handle = dlopen(ZARVANE_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    CurlLibrary& c = loaded.library;
    bool all = true;
#define ZARVANE_RESOLVE(name) all = all && resolve(handle, "curl_" #name, c.name);
    ZARVANE_CURL_FUNCTIONS(ZARVANE_RESOLVE)
#undef ZARVANE_RESOLVE
    if (!all) {
        loaded.error = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = QString::fromLatin1(ZARVANE_CURL_SONAME ": initialisation failed");
        return loaded;
    }
    // Kept open for the rest of the run: curl's global state lives in it.
    loaded.ok = true;
    return loaded;
}

} // namespace

const CurlLibrary* CurlLibrary::Get(QString* error)
{
    static const Loaded loaded = load();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}
