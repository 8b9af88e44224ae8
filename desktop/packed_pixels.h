// Rastered art kept run-length coded: flat-coloured pictures take a fraction of their pixels' memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictolock::desktop {

// A picture of 32-bit pixels coded row by row as runs of one colour and stretches of pixels kept as they are.
// The game's art is mostly flat colour with soft edges, so a screen-sized picture packs into about a tenth of
// its pixels; drawing it back costs little more than copying the pixels would. Colours are premultiplied by
// their alpha, as cairo draws them, so art goes from cairo to the packer untouched.
class PackedPixels {
public:
    PackedPixels() = default;
    // `pitch` counts pixels from one row to the next.
    PackedPixels(const std::uint32_t* pixels, int width, int height, int pitch);
    // A picture `width` pixels wide with no rows yet, packed a band of rows at a time by appendRows.
    explicit PackedPixels(int width);

    // Packs `rows` more rows at the bottom.
    void appendRows(const std::uint32_t* pixels, int rows, int pitch);
    // Packs the rows of `below`, a picture as wide, at the bottom.
    void appendPacked(const PackedPixels& below);
    // Gives back the room packing left spare, once the last rows are in.
    void shrinkToFit();

    int width() const { return width_; }
    int height() const { return height_; }
    // Whether every pixel packed so far is fully opaque (learnt while packing, at no extra pass).
    bool opaque() const { return opaque_; }
    // The memory it takes.
    std::size_t bytes() const { return (words_.capacity() + rows_.capacity()) * sizeof(std::uint32_t); }

    // Writes the pixels of columns x .. x + w - 1 of rows y .. y + h - 1 to `out`, row after row, `pitch`
    // pixels apart. The area must lie inside the picture.
    void unpack(int x, int y, int w, int h, std::uint32_t* out, int pitch) const;
    // The same area laid over the pixels at `out` by its alpha, faded by `opacity` (0 to 255): a fully
    // transparent run costs nothing, a fully opaque one a fill.
    void drawOver(int x, int y, int w, int h, std::uint32_t* out, int pitch, unsigned opacity) const;

    // The picture stretched to `toWidth` x `toHeight` by nearest pixels (a pixel takes the colour under its
    // centre), of which the columns x .. x + w - 1 of rows y .. y + h - 1 are written to `out` as unpack
    // does: copied when `copy`, else laid over by their alpha faded by `opacity` as drawOver does.
    // The area must lie inside the stretched picture. A quick, blocky scaling for a frame that is soon
    // replaced.
    void drawStretched(int toWidth, int toHeight, int x, int y, int w, int h, std::uint32_t* out, int pitch,
                       bool copy, unsigned opacity) const;

private:
    // Row `row` stretched to `toWidth` pixels, of which the columns x .. x + w - 1 go to `out`: a run of one
    // colour through fill(pixels, count, colour), each other pixel through put(pixel, colour).
    template <typename Fill, typename Put>
    void stretchRow(int row, int toWidth, int x, int w, std::uint32_t* out, Fill fill, Put put) const;

    int width_ = 0;
    int height_ = 0;
    bool opaque_ = true;
    // Each stretch opens with a word: its length in the low 31 bits, the top bit set for a run of the one
    // colour in the word after it, clear for that many pixels as they are.
    std::vector<std::uint32_t> words_;
    std::vector<std::uint32_t> rows_;  // where each row's stretches start in words_, and one past the last
};

}  // namespace pictolock::desktop
