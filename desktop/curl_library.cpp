// libcurl opened with dlopen the first time a usage report goes, its functions taken into one table.
#include "desktop/curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

#include "desktop/plain_file.h"

namespace pictolock::desktop {

namespace {

// The name of the library's current ABI, as the runtime package (libcurl4) installs it.
constexpr const char* libraryName = "libcurl.so.4";

// Takes the function `name` from the library into `into`; remembers the first one missing.
template <typename Function>
void take(void* library, const char* name, Function& into, std::string& missing) {
    void* found = dlsym(library, name);
    if (!found) {
        if (missing.empty()) missing = name;
        return;
    }
    into = reinterpret_cast<Function>(found);
}

std::optional<CurlLibrary> load(std::string& why) {
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = error ? error : libraryName;
        return std::nullopt;
    }
    CurlLibrary curl{};
    std::string missing;
    take(library, "curl_global_init", curl.globalInit, missing);
    take(library, "curl_multi_init", curl.multiInit, missing);
    take(library, "curl_multi_wakeup", curl.multiWakeup, missing);
    take(library, "curl_multi_cleanup", curl.multiCleanup, missing);
    take(library, "curl_multi_add_handle", curl.multiAddHandle, missing);
    take(library, "curl_multi_remove_handle", curl.multiRemoveHandle, missing);
    take(library, "curl_multi_perform", curl.multiPerform, missing);
    take(library, "curl_multi_poll", curl.multiPoll, missing);
    take(library, "curl_multi_info_read", curl.multiInfoRead, missing);
    take(library, "curl_easy_init", curl.easyInit, missing);
    take(library, "curl_easy_setopt", curl.easySetopt, missing);
    take(library, "curl_easy_getinfo", curl.easyGetinfo, missing);
    take(library, "curl_easy_cleanup", curl.easyCleanup, missing);
    take(library, "curl_slist_append", curl.slistAppend, missing);
    take(library, "curl_slist_free_all", curl.slistFreeAll, missing);
    if (!missing.empty()) {
        why = std::string(libraryName) + " has no " + missing;
        dlclose(library);
        return std::nullopt;
    }
    // Before the first handle, once a run: libcurl's own start-up (its TLS library's among them).
    if (const CURLcode started = curl.globalInit(CURL_GLOBAL_DEFAULT); started != CURLE_OK) {
        why = "curl_global_init failed with code " + std::to_string(static_cast<int>(started));
        return std::nullopt;  // left loaded: a library that began starting may have left hooks behind
    }
    return curl;
}

}  // namespace

const CurlLibrary* loadedCurl() {
    // A function's static is made once, by the first thread to reach it, while any other waits for it.
    static const std::optional<CurlLibrary> curl = [] {
        std::string why;
        std::optional<CurlLibrary> loaded = load(why);
        if (!loaded) {
            std::fprintf(
                stderr, "pictolock: usage reports cannot be sent, libcurl did not load (%s); they are kept\n",
                printable(why).c_str());
        }
        return loaded;
    }();
    return curl ? &*curl : nullptr;
}

}  // namespace pictolock::desktop
