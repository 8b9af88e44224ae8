// Reading UTF-8 one character at a time, refusing what is not well formed (overlong forms, surrogates,
// code points beyond U+10FFFF).
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace pictolock::frontend {

// The code point of the well-formed UTF-8 sequence of `length` bytes at the start of `text`, from U+0080 up;
// nothing (length 0) otherwise.
inline std::pair<std::size_t, char32_t> utf8At(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty()) return {0, 0};
    const unsigned char lead = byte(0);
    const std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xc2 && lead <= 0xdf ? 2
                                                              : 0;
    if (length == 0 || text.size() < length) return {0, 0};
    char32_t point = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return {0, 0};
        point = point << 6 | (byte(i) & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) return {0, 0};
    return {length, point};
}

}  // namespace pictolock::frontend
