#include "platform/ui/Font.h"

#include "platform/core/FieldReader.h"
#include "platform/ui/Utf8.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace rv {

namespace {

constexpr int MIN_PIXEL_SIZE = 4;
constexpr int MAX_PIXEL_SIZE = 128;
// Atlases kept at once; a resized window brings new sizes, and the oldest go.
constexpr size_t MAX_ATLASES = 8;
constexpr uint32_t FALLBACK = '?';

struct CodeRange {
    uint32_t first;
    int count;
};
constexpr std::array<CodeRange, 5> RANGES = {{
    {32, 95},    // ASCII
    {160, 96},   // Latin-1
    {0x2018, 6}, // quotes
    {0x2022, 1}, // bullet
    {0x2026, 1}, // ellipsis
}};

// Index of a code point among the packed glyphs, -1 when absent.
int PackedIndex(uint32_t codepoint) {
    int base = 0;
    for (const CodeRange& range : RANGES) {
        if (codepoint >= range.first && codepoint < range.first + uint32_t(range.count)) {
            return base + int(codepoint - range.first);
        }
        base += range.count;
    }
    return -1;
}

constexpr int PackedCount() {
    int n = 0;
    for (const CodeRange& range : RANGES) {
        n += range.count;
    }
    return n;
}

} // namespace

struct Font::Impl {
    struct Atlas {
        std::shared_ptr<Image> image;
        std::vector<stbtt_packedchar> chars;
        uint64_t lastUse = 0;
    };

    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0; // em size 1 per font unit
    int ascent = 0, descent = 0, lineGap = 0;
    std::array<int, 256> latinAdvance{};
    std::map<int, Atlas> atlases;
    uint64_t useCount = 0;

    int AdvanceUnits(uint32_t codepoint) const {
        if (codepoint < latinAdvance.size()) {
            return latinAdvance[codepoint];
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, int(codepoint), &advance, &bearing);
        return advance;
    }

    Atlas& Get(int pixelSize) {
        auto found = atlases.find(pixelSize);
        if (found != atlases.end()) {
            found->second.lastUse = ++useCount;
            return found->second;
        }
        if (atlases.size() >= MAX_ATLASES) {
            auto oldest = std::min_element(atlases.begin(), atlases.end(), [](auto& a, auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            atlases.erase(oldest);
        }
        Atlas& atlas = atlases[pixelSize];
        atlas.lastUse = ++useCount;
        atlas.chars.assign(size_t(PackedCount()), stbtt_packedchar{});
        // The smallest square that holds every glyph.
        for (int side = 128; side <= 4096; side *= 2) {
            std::vector<unsigned char> coverage(size_t(side) * size_t(side));
            stbtt_pack_context context;
            if (!stbtt_PackBegin(&context, coverage.data(), side, side, 0, 1, nullptr)) {
                break;
            }
            std::array<stbtt_pack_range, RANGES.size()> ranges{};
            int base = 0;
            for (size_t i = 0; i < RANGES.size(); ++i) {
                ranges[i].font_size = STBTT_POINT_SIZE(float(pixelSize));
                ranges[i].first_unicode_codepoint_in_range = int(RANGES[i].first);
                ranges[i].num_chars = RANGES[i].count;
                ranges[i].chardata_for_range = &atlas.chars[size_t(base)];
                base += RANGES[i].count;
            }
            int packed =
                stbtt_PackFontRanges(&context, data.data(), 0, ranges.data(), int(ranges.size()));
            stbtt_PackEnd(&context);
            if (packed || side == 4096) {
                auto image = std::make_shared<Image>();
                image->width = image->height = side;
                image->format = Image::Format::Coverage;
                image->pixels = std::move(coverage);
                image->version = 1;
                image->name = "font atlas " + std::to_string(pixelSize) + " px";
                atlas.image = std::move(image);
                break;
            }
        }
        return atlas;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

void Font::Load(FieldReader& reader) {
    reader.Read("file", file);
    if (file.empty()) {
        reader.Error("file", "a font needs the file of its TrueType data");
        return;
    }
    std::filesystem::path path =
        std::filesystem::path(reader.Context().file).parent_path() / std::filesystem::path(file);
    std::string error;
    if (!Open(path.lexically_normal().string(), error)) {
        reader.Error("file", error);
    }
}

bool Font::Open(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + path;
        return false;
    }
    auto fresh = std::make_unique<Impl>();
    fresh->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int offset = fresh->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(fresh->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&fresh->info, fresh->data.data(), offset)) {
        error = "the file " + path + " is not a TrueType font";
        return false;
    }
    fresh->unitScale = stbtt_ScaleForMappingEmToPixels(&fresh->info, 1);
    stbtt_GetFontVMetrics(&fresh->info, &fresh->ascent, &fresh->descent, &fresh->lineGap);
    for (size_t c = 0; c < fresh->latinAdvance.size(); ++c) {
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&fresh->info, int(c), &fresh->latinAdvance[c], &bearing);
    }
    impl_ = std::move(fresh);
    return true;
}

bool Font::IsOpen() const {
    return !impl_->data.empty();
}

float Font::Ascent(float size) const {
    return float(impl_->ascent) * impl_->unitScale * size;
}

float Font::Descent(float size) const {
    return float(-impl_->descent) * impl_->unitScale * size;
}

float Font::LineHeight(float size) const {
    return float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->unitScale * size;
}

float Font::Advance(uint32_t codepoint, uint32_t next, float size) const {
    if (!IsOpen()) {
        return 0;
    }
    if (PackedIndex(codepoint) < 0) {
        codepoint = FALLBACK;
    }
    int units = impl_->AdvanceUnits(codepoint);
    if (next != 0) {
        units += stbtt_GetCodepointKernAdvance(&impl_->info, int(codepoint),
                                               int(PackedIndex(next) < 0 ? FALLBACK : next));
    }
    return float(units) * impl_->unitScale * size;
}

float Font::LineWidth(std::string_view line, float size) const {
    float width = 0;
    size_t i = 0;
    uint32_t codepoint = line.empty() ? 0 : utf8::Next(line, i);
    while (codepoint != 0) {
        uint32_t next = i < line.size() ? utf8::Next(line, i) : 0;
        width += Advance(codepoint, next, size);
        codepoint = next;
    }
    return width;
}

Vec2 Font::Measure(std::string_view text, float size, float lineSpacing) const {
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        widest = std::max(widest, LineWidth(line, size));
        ++lines;
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (text.empty()) {
        return {0, 0};
    }
    return {widest, float(lines) * LineHeight(size) * lineSpacing};
}

int Font::ClampPixelSize(int pixelSize) {
    return std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
}

std::shared_ptr<const Image> Font::AtlasImage(int pixelSize) {
    if (!IsOpen()) {
        return nullptr;
    }
    return impl_->Get(ClampPixelSize(pixelSize)).image;
}

bool Font::FindGlyph(int pixelSize, uint32_t codepoint, Glyph& glyph) {
    int index = PackedIndex(codepoint);
    if (!IsOpen() || index < 0) {
        return false;
    }
    Impl::Atlas& atlas = impl_->Get(ClampPixelSize(pixelSize));
    if (!atlas.image) {
        return false;
    }
    const stbtt_packedchar& c = atlas.chars[size_t(index)];
    float w = float(atlas.image->width), h = float(atlas.image->height);
    glyph.min = {c.xoff, -c.yoff2};
    glyph.max = {c.xoff2, -c.yoff};
    glyph.uvMin = {float(c.x0) / w, float(c.y1) / h};
    glyph.uvMax = {float(c.x1) / w, float(c.y0) / h};
    return true;
}

} // namespace rv
