// The transform reader: each step SVG writes, composed left to right, and what is no transform.
#include "frontend/svg/transform_reader.h"

#include <gtest/gtest.h>

#include <utility>

namespace pictolock::frontend {
namespace {

TEST(SvgTransformReader, TransformsComposeLeftToRight) {
    struct Case {
        const char* text;
        SvgMatrix matrix;
    };
    const Case cases[] = {
        {"translate(10)", {1, 0, 0, 1, 10, 0}},
        {"translate(10 20) scale(2)", {2, 0, 0, 2, 10, 20}},
        {"scale(2,3)", {2, 0, 0, 3, 0, 0}},
        {"rotate(90)", {0, 1, -1, 0, 0, 0}},
        {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},  // about (10, 10), which stays put
        {"matrix(1,2,3,4,5,6)", {1, 2, 3, 4, 5, 6}},
        {"scale(2)translate(1,1)", {2, 0, 0, 2, 2, 2}},
        {" translate( -1.5 , 2e1 ) ", {1, 0, 0, 1, -1.5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto matrix = readSvgTransform(c.text);
        ASSERT_TRUE(matrix);
        for (const auto& [got, want] : {std::pair(matrix->a, c.matrix.a), std::pair(matrix->b, c.matrix.b),
                                        std::pair(matrix->c, c.matrix.c), std::pair(matrix->d, c.matrix.d),
                                        std::pair(matrix->e, c.matrix.e), std::pair(matrix->f, c.matrix.f)})
            EXPECT_NEAR(got, want, 1e-9);
    }
    for (const char* wrong :
         {"translate(1 2 3)", "spin(4)", "translate(1", "rotate(1 2)", "matrix(1 2 3)", "x"})
        EXPECT_FALSE(readSvgTransform(wrong)) << wrong;
}

}  // namespace
}  // namespace pictolock::frontend
