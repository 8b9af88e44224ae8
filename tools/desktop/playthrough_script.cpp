// Writes a play script that solves all 33 levels with the keyboard, from the catalogue's own answers: by the
// arrows, or by typing each symbol; or prints one level's answer, for tests that dial it their own way.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "levels/level_catalogue.h"

namespace {

// Every level solved by typing its answer's symbols on the chosen wheel, which moves on by itself.
int typedPlaythrough() {
    using namespace pictolock;
    std::cout << "# Every level solved by typing its code, from the menu to the end screen.\n"
                 "wait 2500\nexpect screen Menu\nkey Return\nframes 2\n";
    for (const LevelSpec& level : LevelCatalogue{}.rows()) {
        std::cout << "expect screen " << level.label << "\n";
        for (const char symbol : level.answer) std::cout << "key " << symbol << "\n";
        // Letters such as H are symbols on a lock of letters, not keys for a hint.
        std::cout << "expect shown buttonHint\nkey Return\nwait 500\n";
    }
    std::cout << "expect screen TheEnd\nquit\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pictolock;
    if (argc == 2 && std::string_view(argv[1]) == "typed") return typedPlaythrough();
    if (argc == 3 && std::string_view(argv[1]) == "answer") {
        const LevelSpec* level = LevelCatalogue{}.levelByNumber(std::atoi(argv[2]));
        if (!level) return 1;
        std::cout << level->answer << "\n";
        return 0;
    }
    std::cout << "# Every level solved with the keyboard alone, from the menu to the end screen.\n"
                 "wait 2500\nexpect screen Menu\nkey Return\nframes 2\n";
    for (const LevelSpec& level : LevelCatalogue{}.rows()) {
        std::cout << "expect screen " << level.label << "\n";
        const std::string_view symbols = symbolsOf(level.alphabet);
        for (int w = 0; w < level.wheelCount; ++w) {
            if (w > 0) std::cout << "key Right\n";
            // Step back when that is the shorter way round the wheel.
            const size_t forward = symbols.find(level.answer[static_cast<size_t>(w)]);
            const size_t back = symbols.size() - forward;
            for (size_t i = 0; i < std::min(forward, back); ++i)
                std::cout << (forward <= back ? "key Up\n" : "key Down\n");
        }
        // A right code opens the lock over the solved level before the next one takes keys.
        std::cout << "key Return\nwait 500\n";
    }
    std::cout << "expect screen TheEnd\nshot the-end-by-keyboard.png\nkey Escape\nframes 1\n"
                 "expect screen Menu\nexpect text levelMenuText 33\nquit\n";
    return 0;
}
