// libcurl, loaded when the first usage report goes: the game links none of it, so no launch maps it and the
// thirty libraries it brings (TLS, Kerberos, LDAP, SSH...) for reports that may never be sent.
#pragma once

#include <curl/curl.h>

namespace pictolock::desktop {

// The few functions of libcurl the collector's sender calls, taken from the loaded library by name. The curl
// headers give their types and constants; nothing of the library is linked.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_wakeup) multiWakeup;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

// libcurl, loaded and started (curl_global_init) by the first call of the run from whichever thread makes it,
// and kept until the game ends. Null when it cannot be: not installed, not a library, a function missing, or
// it would not start; the first call then says why in one line on standard error, and no later one again.
const CurlLibrary* loadedCurl();

}  // namespace pictolock::desktop
