// The number scanner: numbers and lists of numbers as an attribute holds them, and what is none.
#include "frontend/svg/number_scanner.h"

#include <gtest/gtest.h>

#include <vector>

namespace pictolock::frontend {
namespace {

TEST(SvgNumberScanner, NumbersAndListsReadAloneAsInAnAttribute) {
    EXPECT_EQ(readSvgNumber(" 28px "), 28);
    EXPECT_EQ(readSvgNumber("-1.5e1"), -15);
    EXPECT_FALSE(readSvgNumber("28px", false));
    for (const char* wrong : {"", "2em", "28 px", "1e7", "12 13"})
        EXPECT_FALSE(readSvgNumber(wrong)) << wrong;
    EXPECT_EQ(readSvgNumbers("0 0,96\t96", 4), (std::vector<double>{0, 0, 96, 96}));
    EXPECT_FALSE(readSvgNumbers("0 0 96 96 1", 4));
    EXPECT_FALSE(readSvgNumbers("0,,0", 4));
}

}  // namespace
}  // namespace pictolock::frontend
