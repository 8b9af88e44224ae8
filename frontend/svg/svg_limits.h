// How much of an SVG the readers take at most, so that hostile bytes cannot make them slow or huge.
#pragma once

#include <cstddef>

namespace pictolock::frontend {

// Reads no more than this many bytes, elements and levels of nesting.
inline constexpr std::size_t maxSvgBytes = 4 * 1024 * 1024;
inline constexpr std::size_t maxSvgElements = 100'000;
inline constexpr int maxSvgDepth = 64;
// All the path segments of one document, arcs counted as the curves they become.
inline constexpr std::size_t maxSvgSegments = 1'000'000;
// Coordinates further out than this are no art of ours and only make the painter slow.
inline constexpr double maxSvgCoordinate = 1e6;

}  // namespace pictolock::frontend
