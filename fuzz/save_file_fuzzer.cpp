// Fuzzes the save-file reader and what a save writes over any file: it always reads back what it wrote.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "desktop/save_store.h"
#include "fuzz/fuzz_rules.h"
#include "levels/level_catalogue.h"

using namespace pictolock;
using namespace pictolock::desktop;
using pictolock::fuzz::require;

// The first byte picks the level saved (2 to 33, as the game writes, or now and then one it never writes);
// the rest is what the file held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const double level = data[0] < 250 ? 2 + data[0] % (levelCount - 1) : data[0] - 250.0 - 2;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    SaveFileContents old;
    if (bytes.size() > maxSaveFileBytes)
        old.wellFormed = false;  // as the store takes a file past its read limit
    else
        old = parseSaveFile(bytes);
    const SaveMerge merge = mergeSave(old, {{"savedLevel", level}});

    require("save", merge.text.size() <= maxSaveFileBytes, "what is written fits the read limit");
    const SaveFileContents back = parseSaveFile(merge.text);
    require("save", back.wellFormed, "what is written is the game's own form");
    require("save", canonicalSaveText(back.numbers) == merge.text,
            "saving what was read writes the same bytes");
    const auto saved = back.numbers.find("savedLevel");
    require("save", saved != back.numbers.end(), "the level is saved");
    double expected = level;
    if (const auto before = old.numbers.find("savedLevel"); before != old.numbers.end()) {
        const double v = before->second;
        if (v == std::floor(v) && v >= 0 && v <= levelCount && v > level)
            expected = v;
    }
    require("save", saved->second == expected, "the level saved is the higher of the file's and the game's");
    if (!merge.keepOld) {
        require("save", old.wellFormed, "a file not in the game's form is kept beside");
        for (const auto& [key, value] : old.numbers) {
            const auto kept = back.numbers.find(key);
            require("save", kept != back.numbers.end(), "a number the file held survives the save");
            if (key != "savedLevel")
                require("save", kept->second == value, "a number the file held keeps its value");
        }
    }
    return 0;
}
