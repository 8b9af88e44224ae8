// The scheme, the plain characters and the invisible ones of a web address.
#include "frontend/web_address.h"

#include "frontend/utf8.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "frontend/invisible_characters.h"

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

namespace {

// The lookup below halves the table; a range out of order would hide the ones after it.
constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < std::size(invisibleCharacters); ++i) {
        const CodePointRange& range = invisibleCharacters[i];
        if (range.first > range.last || (i > 0 && range.first <= invisibleCharacters[i - 1].last + 1))
            return false;
    }
    return true;
}
static_assert(tableInOrder());

bool isInvisible(char32_t point) {
    const auto after =
        std::upper_bound(std::begin(invisibleCharacters), std::end(invisibleCharacters), point,
                         [](char32_t p, const CodePointRange& range) { return p < range.first; });
    return after != std::begin(invisibleCharacters) && point <= std::prev(after)->last;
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

std::size_t invisibleCharacterAt(std::string_view text) {
    const auto [length, point] = utf8At(text);
    return length > 0 && isInvisible(point) ? length : 0;
}

bool hasInvisibleCharacter(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (static_cast<unsigned char>(url[i]) >= 0x80 && invisibleCharacterAt(url.substr(i)) > 0)
            return true;
    }
    return false;
}

}  // namespace pictolock::frontend
