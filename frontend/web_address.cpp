// The scheme and the plain characters of a web address.
#include "frontend/web_address.h"

#include <algorithm>

namespace pictolock::frontend {

bool hasWebScheme(std::string_view url) {
    const auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
    };
    return startsWith("http://") || startsWith("https://");
}

bool hasSpaceOrControl(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
}

}  // namespace pictolock::frontend
