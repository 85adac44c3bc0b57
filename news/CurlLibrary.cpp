#include "news/CurlLibrary.h"

#include <dlfcn.h>

namespace {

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
    const bool all = resolve(handle, "curl_global_init", c.global_init) &&
                     resolve(handle, "curl_easy_init", c.easy_init) &&
                     resolve(handle, "curl_easy_cleanup", c.easy_cleanup) &&
                     resolve(handle, "curl_easy_setopt", c.easy_setopt) &&
                     resolve(handle, "curl_easy_getinfo", c.easy_getinfo) &&
                     resolve(handle, "curl_easy_strerror", c.easy_strerror) &&
                     resolve(handle, "curl_multi_init", c.multi_init) &&
                     resolve(handle, "curl_multi_cleanup", c.multi_cleanup) &&
                     resolve(handle, "curl_multi_setopt", c.multi_setopt) &&
                     resolve(handle, "curl_multi_add_handle", c.multi_add_handle) &&
                     resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle) &&
                     resolve(handle, "curl_multi_socket_action", c.multi_socket_action) &&
                     resolve(handle, "curl_multi_info_read", c.multi_info_read) &&
                     resolve(handle, "curl_slist_append", c.slist_append) &&
                     resolve(handle, "curl_slist_free_all", c.slist_free_all);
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
