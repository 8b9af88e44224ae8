// The path reader: path data as SVG writes it, turned into absolute segments, up to its first fault.
#include "frontend/svg/path_reader.h"

#include <gtest/gtest.h>

#include "written_path.h"

namespace pictolock::frontend {
namespace {

TEST(SvgPathReader, PathDataReadsTheWaySvgWritesItUpToItsFirstFault) {
    struct Case {
        const char* data;
        const char* segments;
        bool fault;  // a fault is named: SVG draws a path up to its first fault
    };
    const Case cases[] = {
        {"M0 0L10 0 20 0", "M0,0 L10,0 L20,0", false},  // a command repeats without its letter
        {"m1 1 2 2 3 3", "M1,1 L3,3 L6,6", false},      // numbers after a move are lines
        {"M1.5.5L1e2-1", "M1.5,0.5 L100,-1", false},    // a second point starts a number; exponents
        {"M0,0 h10 v10 H0 z", "M0,0 L10,0 L10,10 L0,10 Z", false},  // horizontal and vertical lines
        {"M10 10l5 0zm1 1", "M10,10 L15,10 Z M11,11", false},       // after a close, the subpath's start
        {"M0 0c1 1 2 2 3 3s4 4 5 5", "M0,0 C1,1 2,2 3,3 C4,4 7,7 8,8", false},  // the reflected control point
        {"M0 0S1 1 2 2", "M0,0 C0,0 1,1 2,2", false},  // with no curve before, the current point
        {"M0 0Q3 0 3 3", "M0,0 C2,0 3,1 3,3", false},  // a quadratic as the cubic it is
        {"M0 0q3 0 3 3t3 0", "M0,0 C2,0 3,1 3,3 C3,5 4,5 6,3", false},
        // flags packed
        {"M0 0a5 5 0 0110 0", "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0", false},
        {"M0 0a5 5 0 01 10 0", "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0", false},
        // the other sweep
        {"M0 0A5 5 0 0 0 10 0", "M0,0 C0,2.761 2.239,5 5,5 C7.761,5 10,2.761 10,0", false},
        // radii grown to fit
        {"M0 0A1 1 0 0 1 10 0", "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0", false},
        {"M0 0A0 5 0 0 1 10 0", "M0,0 L10,0", false},  // no radius: a line
        {"M3 4A5 5 0 0 1 3 4", "M3,4", false},         // an arc to where it is: nothing
        {"  M 0 , 0 L +5 , -.5e1  ", "M0,0 L5,-5", false},
        {"L10 10", "", true},       // no move first
        {"10 10", "", true},        // no command at all
        {"M0 0L10", "M0,0", true},  // a number short
        {"M0 0L10 10 z 5", "M0,0 L10,10 Z", true},
        {"M0 0L1 1x", "M0,0 L1,1", true},       // a letter that is no command
        {"M0 0a5 5 0 2 1 10 0", "M0,0", true},  // a flag is 0 or 1
        {"M0 0L1e999 0", "M0,0", true},         // out of range
        {"M0 0L1e 0", "M0,0", true},            // an exponent with no digits is no part of the number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const SvgPathReading path = readSvgPath(c.data);
        EXPECT_EQ(path.error.empty(), !c.fault) << path.error;
        EXPECT_EQ(writtenPath(path.segments), c.segments);
    }
}

}  // namespace
}  // namespace pictolock::frontend
