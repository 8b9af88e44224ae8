// What a screen reader says for each button and screen: the one reader of assets/spoken_names.txt.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pictolock::frontend {

class SpokenNames {
public:
    // Every line of the file, or nothing and `fault` ("line 12: ...") when one cannot be read.
    static std::optional<SpokenNames> parse(std::string_view text, std::string& fault);

    // The words for a control path, as written (its placeholders still in them); a level's lock is found by
    // its picture's key. Empty when the file names no such path.
    std::string wordsFor(std::string_view path, std::string_view pictureKey = {}) const;
    // An announcement's words ("right", "Menu", "level"); empty when the file has none.
    std::string phrase(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> words_;  // path or "@name" → words
};

// `words` with each "{name}" of `values` spelt out.
std::string filledIn(std::string words, const std::map<std::string, std::string>& values);

}  // namespace pictolock::frontend
