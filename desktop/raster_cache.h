// The rasters a window keeps: art by file and pixel size, text by its words and look, the least recently used
// going first, and the one picture on show of an animation drawn frame by frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "desktop/svg_raster.h"

namespace pictolock::desktop {

// The caches keep at most this many rasters, and pixels of this many windows, each: enough for every piece of
// a screen and of the screens one step away (rastered ahead), at any window size, so a still screen never
// re-rasterizes and a new one seldom does. (The intro's screen-sized frames are drawn one at a time into one
// texture of their own.)
inline constexpr std::size_t maxCachedRasters = 200;
inline constexpr std::size_t cachedWindowsOfPixels = 5;

using ArtKey = std::tuple<std::string, int, int>;                 // file, pixel width, pixel height
using TextKey = std::tuple<std::string, int, bool, std::string>;  // text, pixel size, bold, colour

// Rasters by key, the least recently used going first once there are too many or they weigh too much.
// A raster that could not be made is remembered as missing, so a broken file is tried (and logged) once.
template <typename Key>
class RasterCache {
public:
    // The raster kept under the key, made by `make` (which answers an optional raster) when there is none.
    template <typename Make>
    const Raster* get(const Key& key, Make&& make) {
        auto it = slots_.find(key);
        if (it != slots_.end()) {
            it->second.lastUse = ++uses_;
        } else {
            it = slots_.emplace(key, Slot{make(), ++uses_}).first;
            bytes_ += weight(it->second);
            evictOldest();
        }
        return it->second.raster ? &*it->second.raster : nullptr;
    }

    void clear() {
        slots_.clear();
        bytes_ = 0;
    }

    // Any raster already made of `file`, at whatever size (the cache's keys start with the file).
    const Raster* anyOf(const std::string& file) const {
        for (auto it = slots_.lower_bound(Key{file, 0, 0});
             it != slots_.end() && std::get<0>(it->first) == file; ++it) {
            if (it->second.raster) return &*it->second.raster;
        }
        return nullptr;
    }

    // The use count; every raster used after this moment counts as used since it.
    std::uint64_t mark() const { return uses_; }
    void dropUnusedSince(std::uint64_t mark) {
        std::erase_if(slots_, [&](const auto& slot) {
            if (slot.second.lastUse > mark) return false;
            bytes_ -= weight(slot.second);
            return true;
        });
    }

    bool has(const Key& key) const { return slots_.count(key) > 0; }
    // Lets go of every raster of `file`, at whatever size.
    void dropFile(const std::string& file) {
        auto it = slots_.lower_bound(Key{file, 0, 0});
        while (it != slots_.end() && std::get<0>(it->first) == file) {
            bytes_ -= weight(it->second);
            it = slots_.erase(it);
        }
    }
    // Lets go of every raster held in a texture (packed ones hold none).
    void dropTextured() {
        std::erase_if(slots_, [&](const auto& slot) {
            if (!slot.second.raster || !slot.second.raster->texture) return false;
            bytes_ -= weight(slot.second);
            return true;
        });
    }

    // The raster kept under the key, without counting a use; nothing when there is none.
    const Raster* find(const Key& key) const {
        const auto it = slots_.find(key);
        return it != slots_.end() && it->second.raster ? &*it->second.raster : nullptr;
    }

    // Keeps a raster made elsewhere, unless one is kept under the key already.
    void put(const Key& key, Raster raster) {
        get(key, [&] { return std::optional<Raster>(std::move(raster)); });
    }

    void setMaxBytes(std::size_t bytes) {
        maxBytes_ = bytes;
        evictOldest();
    }

private:
    struct Slot {
        std::optional<Raster> raster;
        std::uint64_t lastUse;
    };

    static std::size_t weight(const Slot& slot) {
        if (!slot.raster) return 0;
        if (slot.raster->packed) return slot.raster->packed->bytes();
        return static_cast<std::size_t>(slot.raster->width) * slot.raster->height * 4;
    }

    // The newest raster always stays, even when it alone is over the weight.
    void evictOldest() {
        while (slots_.size() > 1 && (slots_.size() > maxCachedRasters || bytes_ > maxBytes_)) {
            const auto oldest = std::min_element(
                slots_.begin(), slots_.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            bytes_ -= weight(oldest->second);
            slots_.erase(oldest);
        }
    }

    std::map<Key, Slot> slots_;
    std::size_t bytes_ = 0;
    std::size_t maxBytes_ = cachedWindowsOfPixels * designWidth * designHeight * 4;
    std::uint64_t uses_ = 0;
};

// Where a text field's text was last written, in design units, for a frame at another scale to stretch it
// over (by its text, box and style).
using TextPlaceKey = std::tuple<std::string, int, int, int, int, int, bool, std::string, int>;
struct TextPlace {
    TextKey raster;
    double x, y, width, height;
};

// The one picture on show of an animation drawn frame by frame: each is seen once, so keeping them would only
// crowd out the still art. Its next picture is rastered off the loop before its turn.
struct AnimationPictures {
    std::optional<std::pair<ArtKey, std::optional<Raster>>> shown;
    std::optional<std::pair<ArtKey, RasterPixels>> next;
    std::optional<ArtKey> awaited;           // the picture being drawn off the loop
    std::vector<std::uint32_t> sparePixels;  // the memory of the last picture handed over, for the next
    bool seen = false;                       // the frame being drawn shows one of its pictures

    // Lets go of the pictures (the animation is over, or its size has changed).
    void drop() {
        shown.reset();
        next.reset();
    }
};

}  // namespace pictolock::desktop
