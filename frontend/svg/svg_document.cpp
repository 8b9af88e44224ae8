// The SVG elements and attributes the art uses, built from the XML tree; whatever is not drawn is named.
#include "frontend/svg/svg_document.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "frontend/svg/number_scanner.h"
#include "frontend/svg/xml_reader.h"

namespace pictolock::frontend {

namespace {

// A number or a percentage, as a fraction (gradient ends and stop offsets).
std::optional<double> fraction(std::string_view text) {
    if (text.ends_with('%')) {
        const auto value = readSvgNumber(text.substr(0, text.size() - 1), false);
        if (!value) return std::nullopt;
        return *value / 100;
    }
    return readSvgNumber(text, false);
}

class SvgBuilder {
public:
    explicit SvgBuilder(SvgReading& reading) : reading_(reading) {}

    void build(const XmlElement& root) {
        SvgDocument document;
        if (root.name != "svg") {
            reading_.error = "the root element is <" + root.name + ">, not <svg>";
            return;
        }
        document.root.element = root.name;
        document.root.line = root.line;
        std::optional<double> width, height;
        for (const auto& [name, value] : root.attributes) {
            if (name == "xmlns") {
                if (value != "http://www.w3.org/2000/svg") unknownValue(root, name, value);
            } else if (name == "width" || name == "height") {
                auto n = readSvgNumber(value);
                if (!n || *n <= 0) unknownValue(root, name, value);
                (name == "width" ? width : height) = n && *n > 0 ? n : std::nullopt;
            } else if (name == "viewBox") {
                const auto box = readSvgNumbers(value, 4);
                if (box && box->size() == 4 && (*box)[2] > 0 && (*box)[3] > 0)
                    document.viewBox = SvgDocument::Box{(*box)[0], (*box)[1], (*box)[2], (*box)[3]};
                else
                    unknownValue(root, name, value);
            } else if (!common(root, name, value, document.root, false)) {
                unknownAttribute(root, name);
            }
        }
        document.width = width ? *width : document.viewBox ? document.viewBox->width : 0;
        document.height = height ? *height : document.viewBox ? document.viewBox->height : 0;
        if (document.width <= 0 || document.height <= 0) {
            reading_.error = "the <svg> has no size (width and height or a viewBox)";
            return;
        }
        document_ = &document;
        children(root, document.root);
        document_ = nullptr;
        if (segments_ > maxSvgSegments) {
            reading_.error = "the paths have too many segments";
            return;
        }
        reading_.document = std::move(document);
    }

private:
    SvgReading& reading_;
    SvgDocument* document_ = nullptr;
    std::size_t segments_ = 0;

    void unknown(std::string what) {
        if (reading_.unknown.size() < 100) reading_.unknown.push_back(std::move(what));
    }
    void unknownAttribute(const XmlElement& element, std::string_view name) {
        unknown("the attribute " + std::string(name) + " of <" + element.name + ">");
    }
    void unknownValue(const XmlElement& element, std::string_view name, std::string_view value) {
        unknown("the value \"" + std::string(value.substr(0, 40)) + "\" of " + std::string(name) + " on <" +
                element.name + ">");
    }

    // Attributes every drawn element may carry; answers whether `name` was one.
    bool common(const XmlElement& element, std::string_view name, std::string_view value, SvgNode& node,
                bool transformable) {
        bool valid = true;
        if (readSvgPresentation(name, value, node.style, valid)) {
        } else if (name == "id") {
        } else if (name == "class") {
            // Class names mark art for the art check only.
            SvgScanner s{value};
            for (s.skipSpace(); !s.done(); s.skipSpace()) {
                const std::size_t from = s.at;
                while (!s.done() && !isSvgSpace(s.peek())) ++s.at;
                node.classes.emplace_back(value.substr(from, s.at - from));
            }
        } else if (name == "opacity") {
            const auto n = readSvgNumber(value, false);
            valid = n.has_value();
            if (n) node.opacity = std::clamp(*n, 0.0, 1.0);
        } else if (name == "transform" && transformable) {
            node.transform = readSvgTransform(value);
            valid = node.transform.has_value();
        } else if (name == "clip-path" && transformable) {
            const auto id = readSvgReference(value);
            valid = id.has_value();
            if (id) node.clipPath = *id;
        } else {
            return false;
        }
        if (!valid) unknownValue(element, name, value);
        return true;
    }

    // The drawn children of a group, defs, clipPath or svg element.
    void children(const XmlElement& parent, SvgNode& into) {
        for (const XmlElement& child : parent.children) {
            if (child.name.empty()) {
                if (!trimmedSvgSpace(child.text).empty())
                    unknown("text outside <text> in <" + parent.name + ">");
                continue;
            }
            if (child.name == "defs") {
                SvgNode unused;
                for (const XmlElement& inner : child.children) {
                    if (inner.name.empty()) {
                        if (!trimmedSvgSpace(inner.text).empty()) unknown("text in <defs>");
                    } else if (inner.name == "linearGradient" || inner.name == "clipPath") {
                        element(inner, unused);
                    } else {
                        unknown("the element <" + inner.name + "> in <defs>");
                    }
                }
                for (const auto& [name, value] : child.attributes)
                    if (name != "id") unknownAttribute(child, name);
                continue;
            }
            element(child, into);
        }
    }

    double number(const XmlElement& element, std::string_view name, std::string_view value) {
        const auto n = readSvgNumber(value);
        if (!n) unknownValue(element, name, value);
        return n.value_or(0);
    }

    void element(const XmlElement& element, SvgNode& parent) {
        const std::string& kind = element.name;
        if (kind == "linearGradient") return gradient(element);
        if (kind == "clipPath") return clip(element);
        if (kind == "text") return text(element, parent);
        SvgNode node;
        node.element = kind;
        node.line = element.line;
        if (kind == "g") {
            for (const auto& [name, value] : element.attributes)
                if (!common(element, name, value, node, true)) unknownAttribute(element, name);
            children(element, node);
            parent.children.push_back(std::move(node));
            return;
        }
        if (kind != "path" && kind != "rect" && kind != "circle" && kind != "ellipse" && kind != "line" &&
            kind != "polyline" && kind != "polygon") {
            unknown("the element <" + kind + ">");
            return;
        }
        node.kind = SvgNode::Kind::shape;
        std::map<std::string_view, double> numbers;
        std::optional<std::vector<double>> points;
        for (const auto& [name, value] : element.attributes) {
            if (common(element, name, value, node, true)) continue;
            const bool geometry =
                (kind == "rect" && (name == "x" || name == "y" || name == "width" || name == "height" ||
                                    name == "rx" || name == "ry")) ||
                (kind == "circle" && (name == "cx" || name == "cy" || name == "r")) ||
                (kind == "ellipse" && (name == "cx" || name == "cy" || name == "rx" || name == "ry")) ||
                (kind == "line" && (name == "x1" || name == "y1" || name == "x2" || name == "y2"));
            if (geometry) {
                numbers[name] = number(element, name, value);
            } else if (kind == "path" && name == "d") {
                SvgPathReading path = readSvgPath(value);
                if (!path.error.empty()) unknown("path data of <path>: " + path.error);
                node.path = std::move(path.segments);
            } else if ((kind == "polyline" || kind == "polygon") && name == "points") {
                points = readSvgNumbers(value, 2 * maxSvgSegments);
                if (!points || points->size() % 2 != 0) unknownValue(element, name, value);
            } else {
                unknownAttribute(element, name);
            }
        }
        if (!element.children.empty()) unknown("content in <" + kind + ">");
        shape(kind, numbers, points, node.path);
        segments_ += node.path.size();
        if (segments_ > maxSvgSegments) return;
        parent.children.push_back(std::move(node));
    }

    static void shape(std::string_view kind, std::map<std::string_view, double>& n,
                      const std::optional<std::vector<double>>& points, std::vector<SvgSegment>& out) {
        SvgPathBuilder path{out};
        auto at = [&](std::string_view name) {
            const auto found = n.find(name);
            return found == n.end() ? 0.0 : found->second;
        };
        // An ellipse round (cx, cy), as four quarter arcs.
        auto ellipse = [&](double cx, double cy, double rx, double ry) {
            if (rx <= 0 || ry <= 0) return;
            path.move(cx + rx, cy);
            path.arc(rx, ry, 0, false, true, cx, cy + ry);
            path.arc(rx, ry, 0, false, true, cx - rx, cy);
            path.arc(rx, ry, 0, false, true, cx, cy - ry);
            path.arc(rx, ry, 0, false, true, cx + rx, cy);
            path.close();
        };
        if (kind == "rect") {
            const double x = at("x"), y = at("y"), w = at("width"), h = at("height");
            if (w <= 0 || h <= 0) return;
            double rx = n.contains("rx") ? at("rx") : at("ry");
            double ry = n.contains("ry") ? at("ry") : at("rx");
            rx = std::clamp(rx, 0.0, w / 2);
            ry = std::clamp(ry, 0.0, h / 2);
            if (rx <= 0 || ry <= 0) {
                path.move(x, y);
                path.line(x + w, y);
                path.line(x + w, y + h);
                path.line(x, y + h);
                path.close();
                return;
            }
            path.move(x + rx, y);
            path.line(x + w - rx, y);
            path.arc(rx, ry, 0, false, true, x + w, y + ry);
            path.line(x + w, y + h - ry);
            path.arc(rx, ry, 0, false, true, x + w - rx, y + h);
            path.line(x + rx, y + h);
            path.arc(rx, ry, 0, false, true, x, y + h - ry);
            path.line(x, y + ry);
            path.arc(rx, ry, 0, false, true, x + rx, y);
            path.close();
        } else if (kind == "circle") {
            ellipse(at("cx"), at("cy"), at("r"), at("r"));
        } else if (kind == "ellipse") {
            ellipse(at("cx"), at("cy"), at("rx"), at("ry"));
        } else if (kind == "line") {
            path.move(at("x1"), at("y1"));
            path.line(at("x2"), at("y2"));
        } else if ((kind == "polyline" || kind == "polygon") && points && points->size() >= 4) {
            for (std::size_t i = 0; i + 1 < points->size(); i += 2)
                if (i == 0)
                    path.move((*points)[0], (*points)[1]);
                else
                    path.line((*points)[i], (*points)[i + 1]);
            if (kind == "polygon") path.close();
        }
    }

    void gradient(const XmlElement& element) {
        SvgGradient out;
        std::string id;
        for (const auto& [name, value] : element.attributes) {
            if (name == "id") {
                id = value;
            } else if (name == "x1" || name == "y1" || name == "x2" || name == "y2") {
                const auto f = fraction(value);
                if (!f) unknownValue(element, name, value);
                (name == "x1"   ? out.x1
                 : name == "y1" ? out.y1
                 : name == "x2" ? out.x2
                                : out.y2) = f.value_or(0);
            } else if (name == "gradientUnits") {
                if (value == "userSpaceOnUse")
                    out.userSpace = true;
                else if (value != "objectBoundingBox")
                    unknownValue(element, name, value);
            } else {
                unknownAttribute(element, name);
            }
        }
        for (const XmlElement& child : element.children) {
            if (child.name.empty()) {
                if (!trimmedSvgSpace(child.text).empty()) unknown("text in <linearGradient>");
                continue;
            }
            if (child.name != "stop") {
                unknown("the element <" + child.name + "> in <linearGradient>");
                continue;
            }
            SvgGradientStop stop;
            for (const auto& [name, value] : child.attributes) {
                if (name == "offset") {
                    const auto f = fraction(value);
                    if (!f) unknownValue(child, name, value);
                    stop.offset = std::clamp(f.value_or(0), 0.0, 1.0);
                } else if (name == "stop-color") {
                    const auto c = readSvgColour(trimmedSvgSpace(value));
                    if (!c) unknownValue(child, name, value);
                    stop.colour = c.value_or(SvgColour{});
                } else if (name == "stop-opacity") {
                    const auto o = readSvgNumber(value, false);
                    if (!o) unknownValue(child, name, value);
                    stop.opacity = std::clamp(o.value_or(1), 0.0, 1.0);
                } else {
                    unknownAttribute(child, name);
                }
            }
            // Each stop's offset is at least the one before it.
            if (!out.stops.empty()) stop.offset = std::max(stop.offset, out.stops.back().offset);
            if (out.stops.size() < 256) out.stops.push_back(stop);
        }
        if (id.empty())
            unknown("a <linearGradient> with no id");
        else
            document_->gradients.emplace(std::move(id), std::move(out));
    }

    void clip(const XmlElement& element) {
        SvgClip out;
        std::string id;
        for (const auto& [name, value] : element.attributes) {
            if (name == "id") {
                id = value;
            } else if (name == "transform") {
                out.transform = readSvgTransform(value);
                if (!out.transform) unknownValue(element, name, value);
            } else {
                unknownAttribute(element, name);
            }
        }
        SvgNode shapes;
        children(element, shapes);
        for (SvgNode& shape : shapes.children) {
            if (shape.kind == SvgNode::Kind::group)
                unknown("a <g> in <clipPath>");
            else
                out.shapes.push_back(std::move(shape));
        }
        if (id.empty())
            unknown("a <clipPath> with no id");
        else
            document_->clips.emplace(std::move(id), std::move(out));
    }

    // SVG's white space in text: line breaks go, tabs become spaces, runs of spaces become one, and none
    // is left at either end of the whole text.
    static void collapse(std::string_view text, std::string& out, bool& lastWasSpace) {
        for (const char c : text) {
            if (c == '\n' || c == '\r') continue;
            if (c == ' ' || c == '\t') {
                if (!lastWasSpace) out += ' ';
                lastWasSpace = true;
            } else {
                out += c;
                lastWasSpace = false;
            }
        }
    }

    void text(const XmlElement& element, SvgNode& parent) {
        SvgNode node;
        node.kind = SvgNode::Kind::text;
        node.element = element.name;
        node.line = element.line;
        for (const auto& [name, value] : element.attributes) {
            if (common(element, name, value, node, true)) continue;
            if (name == "x")
                node.textX = number(element, name, value);
            else if (name == "y")
                node.textY = number(element, name, value);
            else
                unknownAttribute(element, name);
        }
        bool lastWasSpace = true;
        for (const XmlElement& child : element.children) {
            SvgTextRun run;
            if (child.name.empty()) {
                collapse(child.text, run.text, lastWasSpace);
            } else if (child.name == "tspan") {
                SvgNode span;
                for (const auto& [name, value] : child.attributes) {
                    bool valid = true;
                    if (readSvgPresentation(name, value, span.style, valid)) {
                        if (!valid) unknownValue(child, name, value);
                    } else if (name != "id" && name != "class") {
                        unknownAttribute(child, name);
                    }
                }
                run.style = span.style;
                for (const XmlElement& inner : child.children) {
                    if (inner.name.empty())
                        collapse(inner.text, run.text, lastWasSpace);
                    else
                        unknown("the element <" + inner.name + "> in <tspan>");
                }
            } else {
                unknown("the element <" + child.name + "> in <text>");
                continue;
            }
            if (!run.text.empty()) node.runs.push_back(std::move(run));
        }
        if (!node.runs.empty() && node.runs.back().text.ends_with(' ')) {
            node.runs.back().text.pop_back();
            if (node.runs.back().text.empty()) node.runs.pop_back();
        }
        parent.children.push_back(std::move(node));
    }
};

}  // namespace

SvgReading readSvgDocument(std::string_view bytes) {
    SvgReading reading;
    if (bytes.size() > maxSvgBytes) {
        reading.error = "the SVG is larger than " + std::to_string(maxSvgBytes / (1024 * 1024)) + " MiB";
        return reading;
    }
    if (bytes.empty()) {
        reading.error = "the SVG is empty";
        return reading;
    }
    const std::optional<XmlElement> root = readXmlDocument(bytes, reading.error);
    if (!root) return reading;
    SvgBuilder(reading).build(*root);
    return reading;
}

}  // namespace pictolock::frontend
