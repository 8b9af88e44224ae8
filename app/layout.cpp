// Reading the layout file and finding a control's place in it.
#include "app/layout.h"

#include <algorithm>
#include <charconv>

#include "app/words.h"

namespace pictolock {

namespace {

std::optional<int> wholeNumber(std::string_view word) {
    int value = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (fault != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

bool isColour(std::string_view v) {
    if (v.size() != 7 || v[0] != '#') return false;
    for (char c : v.substr(1)) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    return true;
}

// An art file name stays inside the assets folder: relative, no "..", no backslashes, an SVG.
bool isArtPath(std::string_view v) {
    if (v.empty() || v.front() == '/' || v.find('\\') != std::string_view::npos) return false;
    if (v.size() < 4 || v.substr(v.size() - 4) != ".svg") return false;
    size_t start = 0;
    while (start <= v.size()) {
        const size_t slash = std::min(v.find('/', start), v.size());
        const std::string_view part = v.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool validSectionName(std::string_view name) {
    if (name == "shared" || name == "level" || name == "front-end") return true;
    if (name.starts_with("screen ")) return name.size() > 7 && name.find(' ', 7) == std::string_view::npos;
    return name == "lock 1" || name == "lock 2" || name == "lock 3" || name == "lock 4";
}

// Reads the options after the box; answers a message on the first fault.
std::optional<std::string> readOptions(const std::vector<std::string_view>& w, LayoutEntry& entry) {
    TextStyle style;
    bool isText = false;
    for (size_t i = 5; i < w.size(); ++i) {
        const std::string_view word = w[i];
        const size_t eq = word.find('=');
        const std::string_view key = word.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : word.substr(eq + 1);
        if (word == "bold") {
            style.bold = true;
        } else if (eq == std::string_view::npos) {
            return "unknown option \"" + std::string(word) + "\"";
        } else if (key == "art") {
            if (!isArtPath(value)) return "art must be an .svg file inside the assets folder";
            entry.art = std::string(value);
        } else if (key == "frames") {
            const auto n = wholeNumber(value);
            if (!n || *n < 2) return "frames must be a whole number of at least 2";
            entry.frames = *n;
        } else if (key == "animate") {
            if (value == "pop")
                entry.animate = Animate::Pop;
            else if (value == "fade-out")
                entry.animate = Animate::FadeOut;
            else
                return "animate must be pop or fade-out";
        } else if (key == "size") {
            const auto n = wholeNumber(value);
            if (!n || *n < 28 || *n > 400) return "text size must be from 28 to 400 px";
            style.size = *n;
            isText = true;
        } else if (key == "colour") {
            if (!isColour(value)) return "colour must be #RRGGBB";
            style.colour = std::string(value);
        } else if (key == "align") {
            if (value == "left")
                style.align = TextAlign::Left;
            else if (value == "centre")
                style.align = TextAlign::Centre;
            else if (value == "right")
                style.align = TextAlign::Right;
            else
                return "align must be left, centre or right";
        } else if (key == "z") {
            const auto n = wholeNumber(value);
            if (!n) return "z must be a whole number";
            entry.z = *n;
        } else {
            return "unknown option \"" + std::string(key) + "\"";
        }
    }
    if (isText)
        entry.text = style;
    else if (style.bold || style.colour != TextStyle{}.colour || style.align != TextAlign::Centre)
        return "text options need a size";
    if (entry.art.empty() && !entry.text) return "a control needs art or a text size";
    if (entry.frames > 0 && entry.art.find("{n}") == std::string::npos)
        return "art of an animation drawn in frames must hold {n}";
    if (entry.frames == 0 && entry.art.find("{n}") != std::string::npos) return "art with {n} needs frames";
    return std::nullopt;
}

}  // namespace

std::string Placement::artForFrame(int currentFrame, int frameCount) const {
    if (!entry || entry->frames == 0) return art;
    const int count = std::max(frameCount, 1);
    const int frame = std::clamp(currentFrame, 1, count);
    // Spread the art's frames evenly over the animation's frames: the first and last always meet.
    const int artFrame = 1 + static_cast<int>((static_cast<long long>(frame - 1) * entry->frames) / count);
    return replaceAll(art, "{n}", std::to_string(std::min(artFrame, entry->frames)));
}

LayoutParse Layout::parse(std::string_view text) {
    Layout layout;
    Section* current = nullptr;
    int lineNumber = 0;
    size_t start = 0;
    const auto fail = [&](std::string message) {
        LayoutParse result;
        result.error = LayoutError{lineNumber, std::move(message)};
        return result;
    };
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A "#" starts a comment only at the start of a line or after a blank, so colours stay whole.
        for (size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
            if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
                line = line.substr(0, hash);
                break;
            }
        }
        const auto w = splitWords(line);
        if (w.empty()) continue;

        if (w.front().starts_with("[")) {
            std::string name;
            for (const auto& part : w) name += (name.empty() ? "" : " ") + std::string(part);
            if (name.size() < 3 || name.back() != ']') return fail("a section name ends with ]");
            name = name.substr(1, name.size() - 2);
            if (!validSectionName(name)) return fail("unknown section [" + name + "]");
            if (layout.section(name)) return fail("section [" + name + "] appears twice");
            layout.sections_.push_back({.name = name, .entries = {}});
            current = &layout.sections_.back();
            continue;
        }
        if (!current) return fail("a control before the first section");
        if (w.size() < 5) return fail("a control line needs a path and a box: PATH X Y WIDTH HEIGHT");

        LayoutEntry entry;
        entry.path = std::string(w[0]);
        entry.line = lineNumber;
        int* fields[] = {&entry.box.x, &entry.box.y, &entry.box.width, &entry.box.height};
        for (int i = 0; i < 4; ++i) {
            const auto n = wholeNumber(w[static_cast<size_t>(i) + 1]);
            if (!n) return fail("the box must be four whole numbers");
            *fields[i] = *n;
        }
        const Box& b = entry.box;
        if (b.width <= 0 || b.height <= 0) return fail("the box must have a width and a height");
        if (current->name != "front-end" &&
            (b.x < 0 || b.y < 0 || b.x + b.width > designWidth || b.y + b.height > designHeight))
            return fail("the box must lie inside the 720 x 1280 design space");
        if (auto fault = readOptions(w, entry)) return fail(*fault);
        if (entry.path == "@background" && current->name != "level" && !current->name.starts_with("screen "))
            return fail("only a screen or the level section has a background");
        if (entryIn(current, entry.path)) return fail("\"" + entry.path + "\" appears twice in its section");
        current->entries.push_back(std::move(entry));
    }
    LayoutParse result;
    result.layout = std::move(layout);
    return result;
}

const Layout::Section* Layout::section(std::string_view name) const {
    for (const Section& s : sections_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

const LayoutEntry* Layout::entryIn(const Section* section, std::string_view path) {
    if (!section) return nullptr;
    for (const LayoutEntry& e : section->entries) {
        if (e.path == path) return &e;
    }
    return nullptr;
}

std::optional<Placement> Layout::place(const LevelCatalogue& catalogue, std::string_view screenLabel,
                                       std::string_view path) const {
    if (path.empty() || path == "@background") return std::nullopt;
    if (const LevelSpec* level = catalogue.levelByLabel(screenLabel)) {
        const std::string key(level->pictureKey);
        if (path == key) {
            if (const LayoutEntry* e = entryIn(section("level"), "{pictureKey}"))
                return Placement{e, replaceAll(e->art, "{pictureKey}", key)};
        } else if (path.starts_with(key + "/")) {
            const std::string lock = "lock " + std::to_string(level->wheelCount);
            if (const LayoutEntry* e = entryIn(section(lock), path.substr(key.size() + 1)))
                return Placement{e, e->art};
        }
    } else if (const LayoutEntry* e = entryIn(section("screen " + std::string(screenLabel)), path)) {
        return Placement{e, e->art};
    }
    if (const LayoutEntry* e = entryIn(section("shared"), path)) return Placement{e, e->art};
    return std::nullopt;
}

std::optional<Placement> Layout::background(const LevelCatalogue& catalogue,
                                            std::string_view screenLabel) const {
    const std::string name =
        catalogue.levelByLabel(screenLabel) ? std::string("level") : "screen " + std::string(screenLabel);
    if (const LayoutEntry* e = entryIn(section(name), "@background")) return Placement{e, e->art};
    return std::nullopt;
}

const LayoutEntry* Layout::frontEnd(std::string_view name) const {
    return entryIn(section("front-end"), name);
}

}  // namespace pictolock
