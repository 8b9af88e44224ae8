// Writes path segments as short text ("M0,0 L10,0 C1,1 2,2 3,3 Z") so tests can compare whole paths at once.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/svg/path_reader.h"

namespace pictolock::frontend {

inline std::string writtenNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", std::abs(v) < 1e-9 ? 0.0 : v);
    return text;
}

inline std::string writtenPath(const std::vector<SvgSegment>& path) {
    std::string out;
    for (const SvgSegment& s : path) {
        if (!out.empty()) out += ' ';
        const std::string end = writtenNumber(s.x) + "," + writtenNumber(s.y);
        switch (s.kind) {
            case SvgSegment::Kind::move: out += "M" + end; break;
            case SvgSegment::Kind::line: out += "L" + end; break;
            case SvgSegment::Kind::cubic:
                out += "C" + writtenNumber(s.x1) + "," + writtenNumber(s.y1) + " " + writtenNumber(s.x2) +
                       "," + writtenNumber(s.y2) + " " + end;
                break;
            case SvgSegment::Kind::close: out += "Z"; break;
        }
    }
    return out;
}

}  // namespace pictolock::frontend
