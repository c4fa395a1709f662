// The small text formats of the sample servers, shared by the import and
// the export library. Numbers are read and written without the locale.
//
//   TEXTSCENE 1                     TEXTOBJECT 1            TEXTMOTION 1
//   Item <type> <parent> <name>     Layer <number> <name>   Key <frame> <x> <y> <z>
//   Object <layer> <path>           Parent <index>
//   Position <x> <y> <z>            Pivot <x> <y> <z>
//   Image <path>
//                                   Point <x> <y> <z>
//                                   Polygon <i> <j> <k> ...
//   TEXTIMAGE 1
//   Size <width> <height> rgb|rgba
//   Row <pixel> <pixel> ...         one line per image row, first row first:
//                                   width pixels of 6 (rgb) or 8 (rgba) hex
//                                   digits (red, green, blue[, alpha]),
//                                   written in lower case, one blank apart
// Blank lines and lines starting with '#' are skipped; anything else is an
// error. Writers end every line in LF. A scene item's parent is -1 or the index of an earlier item; its
// Object line (the object file it was loaded from: the number of its layer
// as the file's Layer line gives it, 0 for a file without layers) and its
// Position line follow its Item line, each at most once. An Image line
// names an image file the scene uses; it belongs to no item and may stand
// anywhere after the first line. A polygon's indices
// refer to the points of its layer. An object without a Layer line holds one
// unnamed layer; with Layer lines, nothing but blank and comment lines may
// come before the first; a Layer line's Parent (the index, from 0, of the
// parent layer in the file; -1 none) and Pivot follow it, each at most once.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace textformats {

inline constexpr std::string_view kSceneMagic = "TEXTSCENE 1";
inline constexpr std::string_view kObjectMagic = "TEXTOBJECT 1";
inline constexpr std::string_view kMotionMagic = "TEXTMOTION 1";
inline constexpr std::string_view kImageMagic = "TEXTIMAGE 1";

// A file's lines without their line ends (CR characters dropped), viewing
// the text they were read from.
struct Lines {
    std::string text;
    std::vector<std::string_view> lines;
    size_t size() const { return lines.size(); }
    bool empty() const { return lines.empty(); }
    std::string_view operator[](size_t i) const { return lines[i]; }
};

// False when the file cannot be read.
inline bool ReadLines(const char* path, Lines& out) {
    if (!path || !*path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        for (size_t from = 0; from < n;) {
            size_t cr = from;
            while (cr < n && chunk[cr] != '\r') ++cr;
            out.text.append(chunk + from, cr - from);
            from = cr + 1;
        }
    }
    std::fclose(f);
    std::string_view rest = out.text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            out.lines.push_back(rest);
            break;
        }
        out.lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return true;
}

// Whether the file's first line is exactly `magic`; reads only that far.
inline bool FileStartsWith(const char* path, std::string_view magic) {
    if (!path || !*path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // A few bytes are read: no stream buffer to allocate.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::string head(magic.size() + 2, '\0');
    size_t n = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    head.resize(n);
    if (head.compare(0, magic.size(), magic) != 0) return false;
    return n == magic.size() || head[magic.size()] == '\n' || head[magic.size()] == '\r';
}

// Splits off the next blank-separated word.
inline std::string_view NextWord(std::string_view& rest) {
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

inline bool Number(std::string_view word, double& value) {
    if (word.empty()) return false;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && p == word.data() + word.size();
}

// Decimal integers by hand: the library's integer parser brings a shared
// table that would keep the server library from ever being unloaded.
template <class T>
inline bool Number(std::string_view word, T& value) {
    bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    if (word.empty() || word.size() > 10 || (negative && !std::is_signed_v<T>)) return false;
    int64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) || v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    value = static_cast<T>(v);
    return true;
}

inline std::string_view Trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

inline bool Skipped(std::string_view line) {
    std::string_view t = Trimmed(line);
    return t.empty() || t[0] == '#';
}

struct SceneItem {
    uint32_t type = 0;
    int32_t parent = -1;
    std::string name;
    bool hasObject = false;
    int32_t layer = 0;           // the layer's number; 0: a file without layers
    std::string objectPath;      // as written
    bool hasPosition = false;
    double position[3] = {0, 0, 0};
};

// Reads three numbers and nothing after them.
inline bool ReadTriple(std::string_view rest, double* out) {
    for (int k = 0; k < 3; k++)
        if (!Number(NextWord(rest), out[k])) return false;
    return Trimmed(rest).empty();
}

// `images` (when given) receives the Image lines' paths in file order.
inline bool ReadScene(const char* path, std::vector<SceneItem>& items, std::vector<std::string>* images = nullptr) {
    Lines lines;
    if (!ReadLines(path, lines) || lines.empty() || lines[0] != kSceneMagic) return false;
    for (size_t i = 1; i < lines.size(); i++) {
        if (Skipped(lines[i])) continue;
        std::string_view rest = lines[i];
        std::string_view word = NextWord(rest);
        if (word == "Image") {
            std::string image(Trimmed(rest));
            if (image.empty()) return false;
            if (images) images->push_back(std::move(image));
            continue;
        }
        if (word == "Object" || word == "Position") {
            if (items.empty()) return false;
            SceneItem& item = items.back();
            if (word == "Object") {
                if (item.hasObject || !Number(NextWord(rest), item.layer) || item.layer < 0) return false;
                item.objectPath = std::string(Trimmed(rest));
                if (item.objectPath.empty()) return false;
                item.hasObject = true;
            } else {
                if (item.hasPosition || !ReadTriple(rest, item.position)) return false;
                item.hasPosition = true;
            }
            continue;
        }
        SceneItem item;
        if (word != "Item" || !Number(NextWord(rest), item.type) || !Number(NextWord(rest), item.parent))
            return false;
        item.name = std::string(Trimmed(rest));
        if (item.name.empty() || item.parent < -1 || item.parent >= static_cast<int32_t>(items.size())) return false;
        items.push_back(std::move(item));
    }
    return true;
}

// The shortest text that reads back as the same double.
inline std::string FormatNumber(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Writes what ReadScene reads back; false when a line could not be written.
inline bool WriteScene(FILE* f, const std::vector<SceneItem>& items) {
    bool ok = std::fprintf(f, "%s\n", kSceneMagic.data()) > 0;
    for (const SceneItem& item : items) {
        ok = ok && std::fprintf(f, "Item %u %d %s\n", item.type, item.parent, item.name.c_str()) > 0;
        if (item.hasObject) ok = ok && std::fprintf(f, "Object %d %s\n", item.layer, item.objectPath.c_str()) > 0;
        if (item.hasPosition)
            ok = ok && std::fprintf(f, "Position %s %s %s\n", FormatNumber(item.position[0]).c_str(),
                                    FormatNumber(item.position[1]).c_str(), FormatNumber(item.position[2]).c_str()) > 0;
    }
    return ok;
}

struct ObjectLayer {
    int32_t number = 1;
    std::string name;
    int32_t parent = -1;                         // index of the parent layer in the file
    double pivot[3] = {0, 0, 0};
    std::vector<double> points;                  // x, y, z per point
    std::vector<std::vector<uint32_t>> polygons;
};

// `layered` (when given) tells whether the file has Layer lines.
inline bool ReadObject(const char* path, std::vector<ObjectLayer>& layers, bool* layered = nullptr) {
    Lines lines;
    if (!ReadLines(path, lines) || lines.empty() || lines[0] != kObjectMagic) return false;
    bool sawLayer = false, sawParent = false, sawPivot = false;
    for (size_t i = 1; i < lines.size(); i++) {
        if (Skipped(lines[i])) continue;
        std::string_view rest = lines[i];
        std::string_view word = NextWord(rest);
        if (word == "Layer") {
            ObjectLayer layer;
            if (!Number(NextWord(rest), layer.number) || layer.number < -32768 || layer.number > 32767) return false;
            layer.name = std::string(Trimmed(rest));
            if (!layers.empty() && !sawLayer) return false;  // points before the first Layer line
            layers.push_back(std::move(layer));
            sawLayer = true;
            sawParent = sawPivot = false;
            continue;
        }
        if (word == "Parent" || word == "Pivot") {
            if (!sawLayer) return false;
            ObjectLayer& layer = layers.back();
            if (word == "Parent") {
                if (sawParent || !Number(NextWord(rest), layer.parent) || layer.parent < -1 || layer.parent > 32767 ||
                    !Trimmed(rest).empty())
                    return false;
                sawParent = true;
            } else {
                if (sawPivot || !ReadTriple(rest, layer.pivot)) return false;
                sawPivot = true;
            }
            continue;
        }
        if (layers.empty()) layers.emplace_back();
        ObjectLayer& layer = layers.back();
        if (word == "Point") {
            double point[3];
            if (!ReadTriple(rest, point)) return false;
            layer.points.insert(layer.points.end(), point, point + 3);
        } else if (word == "Polygon") {
            std::vector<uint32_t> polygon;
            for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest)) {
                uint32_t index;
                if (!Number(w, index) || index >= layer.points.size() / 3) return false;
                polygon.push_back(index);
            }
            if (polygon.empty()) return false;
            layer.polygons.push_back(std::move(polygon));
        } else {
            return false;
        }
    }
    if (layered) *layered = sawLayer;
    if (layers.empty()) layers.emplace_back();
    return true;
}

struct MotionKey {
    double frame = 0, x = 0, y = 0, z = 0;
};

inline bool ReadMotion(const char* path, std::vector<MotionKey>& keys) {
    Lines lines;
    if (!ReadLines(path, lines) || lines.empty() || lines[0] != kMotionMagic) return false;
    for (size_t i = 1; i < lines.size(); i++) {
        if (Skipped(lines[i])) continue;
        std::string_view rest = lines[i];
        MotionKey key;
        if (NextWord(rest) != "Key" || !Number(NextWord(rest), key.frame) || !Number(NextWord(rest), key.x) ||
            !Number(NextWord(rest), key.y) || !Number(NextWord(rest), key.z) || !Trimmed(rest).empty())
            return false;
        keys.push_back(key);
    }
    return true;
}

inline std::string KeyLine(const MotionKey& key) {
    return "Key " + FormatNumber(key.frame) + " " + FormatNumber(key.x) + " " + FormatNumber(key.y) + " " +
           FormatNumber(key.z) + "\n";
}

// Writes what ReadMotion reads back; false when a line could not be written.
inline bool WriteMotion(FILE* f, const std::vector<MotionKey>& keys) {
    bool ok = std::fprintf(f, "%s\n", kMotionMagic.data()) > 0;
    for (const MotionKey& key : keys) ok = ok && std::fputs(KeyLine(key).c_str(), f) >= 0;
    return ok;
}

struct Image {
    uint32_t width = 0, height = 0;
    bool alpha = false;
    std::vector<uint8_t> rgb;          // 3 bytes per pixel, first row first
    std::vector<uint8_t> alphaPlane;   // 1 byte per pixel when alpha
};

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pixel's bytes from its hex digits (6 or 8 of them as the image says).
inline bool ReadPixel(std::string_view word, bool alpha, uint8_t* out) {
    if (word.size() != (alpha ? 8u : 6u)) return false;
    for (size_t i = 0; i < word.size(); i += 2) {
        int hi = HexDigit(word[i]), lo = HexDigit(word[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Rows are kept as they are read, so the memory taken follows the file's
// own size whatever its Size line claims.
inline bool ReadImage(const char* path, Image& image) {
    Lines lines;
    if (!ReadLines(path, lines) || lines.empty() || lines[0] != kImageMagic) return false;
    bool sized = false;
    uint32_t rows = 0;
    for (size_t i = 1; i < lines.size(); i++) {
        if (Skipped(lines[i])) continue;
        std::string_view rest = lines[i];
        std::string_view word = NextWord(rest);
        if (word == "Size") {
            std::string_view kind;
            if (sized || !Number(NextWord(rest), image.width) || !Number(NextWord(rest), image.height)) return false;
            kind = NextWord(rest);
            if ((kind != "rgb" && kind != "rgba") || !Trimmed(rest).empty()) return false;
            image.alpha = kind == "rgba";
            sized = true;
            continue;
        }
        if (word != "Row" || !sized || rows == image.height) return false;
        for (uint32_t x = 0; x < image.width; x++) {
            uint8_t pixel[4];
            if (!ReadPixel(NextWord(rest), image.alpha, pixel)) return false;
            image.rgb.insert(image.rgb.end(), pixel, pixel + 3);
            if (image.alpha) image.alphaPlane.push_back(pixel[3]);
        }
        if (!Trimmed(rest).empty()) return false;
        rows++;
    }
    return sized && rows == image.height;
}

// Writes what ReadImage reads back; false when a line could not be written.
inline bool WriteImage(FILE* f, const Image& image) {
    static const char kHex[] = "0123456789abcdef";
    bool ok = std::fprintf(f, "%s\nSize %u %u %s\n", kImageMagic.data(), image.width, image.height,
                           image.alpha ? "rgba" : "rgb") > 0;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    if (image.rgb.size() != pixels * 3 || (image.alpha && image.alphaPlane.size() != pixels)) return false;
    std::string line;
    for (uint32_t y = 0; y < image.height && ok; y++) {
        line = "Row";
        for (uint32_t x = 0; x < image.width; x++) {
            const size_t at = static_cast<size_t>(y) * image.width + x;
            uint8_t bytes[4] = {image.rgb[at * 3], image.rgb[at * 3 + 1], image.rgb[at * 3 + 2],
                                image.alpha ? image.alphaPlane[at] : uint8_t{0}};
            line += ' ';
            for (int k = 0; k < (image.alpha ? 4 : 3); k++) {
                line += kHex[bytes[k] >> 4];
                line += kHex[bytes[k] & 15];
            }
        }
        line += '\n';
        ok = std::fputs(line.c_str(), f) >= 0;
    }
    return ok;
}

}  // namespace textformats
