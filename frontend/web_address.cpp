// The scheme and the plain characters of a web address.
#include "frontend/web_address.h"

#include <algorithm>

namespace pictolock::frontend {
namespace {

// Whether `url` starts with `prefix` (lowercase), in any case.
bool hasPrefix(std::string_view url, std::string_view prefix) {
    return url.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), url.begin(),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The same, with something after it.
bool startsWith(std::string_view url, std::string_view prefix) {
    return url.size() > prefix.size() && hasPrefix(url, prefix);
}

}  // namespace

bool hasWebScheme(std::string_view url) {
    return startsWith(url, "http://") || startsWith(url, "https://");
}

bool hasCollectorScheme(std::string_view url) {
    if (startsWith(url, "https://")) return true;
    for (std::string_view local : {"http://localhost", "http://127.0.0.1", "http://[::1]"}) {
        if (!hasPrefix(url, local)) continue;
        // The host is followed by nothing, or a port of digits alone (so that "localhost:80@elsewhere" is not
        // taken for this machine), and then the path, query or fragment.
        std::string_view rest = url.substr(local.size());
        if (rest.starts_with(':')) {
            rest.remove_prefix(1);
            const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
            if (digits == 0 || digits > 5) return false;
            rest.remove_prefix(digits);
        }
        return rest.empty() || std::string_view("/?#").find(rest.front()) != std::string_view::npos;
    }
    return false;
}

bool hasSpaceOrControl(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
}

}  // namespace pictolock::frontend
