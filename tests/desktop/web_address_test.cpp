// The first look at a web address, shared by both front ends: no character that shows nothing gets through.
#include "frontend/web_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace pictolock::frontend {
namespace {

std::string utf8(char32_t point) {
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xc0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xe0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    }
    return out;
}

struct Named {
    char32_t point;
    std::string why;
};

// Every character Unicode's own files give the property `wanted` in `field` (1 for a property list, 2 for
// the general category of UnicodeData.txt).
std::vector<Named> charactersWith(const std::string& file, std::size_t field, const std::string& wanted) {
    std::vector<Named> found;
    std::ifstream in("/usr/share/unicode/" + file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        for (std::size_t start = 0; start <= line.size() && line[start] != '#';) {
            const std::size_t end = std::min(line.find_first_of(";#", start), line.size());
            const std::size_t from = line.find_first_not_of(' ', start);
            const std::size_t to = line.find_last_not_of(' ', end - 1);
            fields.push_back(from < end && to != std::string::npos ? line.substr(from, to + 1 - from) : "");
            if (end == line.size() || line[end] == '#' || fields.size() > field) break;
            start = end + 1;
        }
        if (fields.size() <= field || fields[field] != wanted) continue;
        const std::size_t dots = fields[0].find("..");
        const char32_t first = std::stoul(fields[0].substr(0, dots), nullptr, 16);
        const char32_t last =
            dots == std::string::npos ? first : std::stoul(fields[0].substr(dots + 2), nullptr, 16);
        for (char32_t p = first; p <= last; ++p) found.push_back({p, wanted});
    }
    return found;
}

TEST(WebAddress, EveryFormatAndDefaultIgnorableCharacterOfUnicodeIsInvisible) {
    std::vector<Named> all = charactersWith("UnicodeData.txt", 2, "Cf");
    const std::vector<Named> ignorable =
        charactersWith("DerivedCoreProperties.txt", 1, "Default_Ignorable_Code_Point");
    if (all.empty() || ignorable.empty())
        GTEST_SKIP() << "Unicode's data files (package unicode-data) are missing";
    all.insert(all.end(), ignorable.begin(), ignorable.end());
    // The fillers and blanks that look like a space but are letters or signs.
    for (const char32_t filler : {0x115F, 0x1160, 0x3164, 0xFFA0, 0x2800})
        all.push_back({filler, "a filler"});
    int refused = 0;
    for (const Named& c : all) {
        const std::string address = "https://store.example/a" + utf8(c.point) + "b";
        if (c.point < 0x80) continue;  // ASCII's own are spaces and controls, refused by their own check
        EXPECT_TRUE(hasInvisibleCharacter(address))
            << std::hex << static_cast<unsigned>(c.point) << " " << c.why;
        EXPECT_EQ(invisibleCharacterAt(utf8(c.point)), utf8(c.point).size());
        ++refused;
    }
    EXPECT_GT(refused, 4000) << "the tag and variation blocks alone are thousands";
}

TEST(WebAddress, LettersDigitsAndMarksOfEveryScriptStay) {
    for (const char32_t shown :
         {0xE9, 0x416, 0x5D0, 0x627, 0x915, 0x93F, 0x0E01, 0x6F22, 0xAC00, 0x1F512, 0x301}) {
        EXPECT_FALSE(hasInvisibleCharacter("https://store.example/" + utf8(shown)))
            << std::hex << static_cast<unsigned>(shown);
    }
    // Bytes that are not UTF-8 are left to the other checks; they are never read past the end.
    EXPECT_EQ(invisibleCharacterAt("\xe2\x80"), 0u);
    EXPECT_EQ(invisibleCharacterAt("\xc0\xad"), 0u);
    EXPECT_EQ(invisibleCharacterAt(""), 0u);
}

}  // namespace
}  // namespace pictolock::frontend
