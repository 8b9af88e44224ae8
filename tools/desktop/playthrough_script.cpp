// Writes a play script that solves all 33 levels with the keyboard, from the catalogue's own answers.
#include <iostream>

#include "levels/level_catalogue.h"

int main() {
    using namespace pictolock;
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
