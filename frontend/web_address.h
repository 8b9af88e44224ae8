// The first look at a web address the game is to open, the same in every front end.
#pragma once

#include <cstddef>
#include <string_view>

namespace pictolock::frontend {

// http:// or https://, in any case, followed by something.
bool hasWebScheme(std::string_view url);

// https:// in any case followed by something, or http:// to this machine alone (localhost, 127.0.0.1 or
// [::1], for a server tried out locally): where usage reports may be sent.
bool hasCollectorScheme(std::string_view url);

// An ASCII space or control character anywhere in it.
bool hasSpaceOrControl(std::string_view url);

// The length of the UTF-8 sequence at the start of `text` when it stands for one of the characters in
// invisible_characters.h (a space of another script, a control, a mark that shows nothing or turns the text
// around); 0 for any other character and for bytes that are not UTF-8.
std::size_t invisibleCharacterAt(std::string_view text);

// One of those anywhere in it.
bool hasInvisibleCharacter(std::string_view url);

}  // namespace pictolock::frontend
