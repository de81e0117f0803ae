#include "platform/ui/Font.h"

#include "platform/core/FieldReader.h"
#include "platform/ui/Utf8.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace rv {

namespace {

constexpr int MIN_PIXEL_SIZE = 4;
constexpr int MAX_PIXEL_SIZE = 128;
// Atlases kept at once besides the sizes kept for the scene; a resized window brings new
// sizes, and the oldest go.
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

// An atlas is mostly empty: runs of empty pixels are counted instead of stored. The bytes are
// pairs of a count of pixels as they are, those pixels, and a count of empty ones to follow,
// each count two bytes (low first).
constexpr size_t MAX_RUN = 0xFFFF;
constexpr size_t SHORTEST_EMPTY_RUN = 4; // shorter ones cost less kept as they are

void PutCount(std::vector<unsigned char>& out, size_t count) {
    out.push_back(static_cast<unsigned char>(count & 0xFF));
    out.push_back(static_cast<unsigned char>(count >> 8));
}

std::vector<unsigned char> SqueezeEmptyRuns(const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> out;
    size_t i = 0, n = pixels.size();
    while (i < n) {
        // Pixels as they are, up to the next run of empty ones worth counting.
        size_t start = i;
        while (i < n && i - start < MAX_RUN) {
            size_t empty = 0;
            while (i + empty < n && pixels[i + empty] == 0 && empty < SHORTEST_EMPTY_RUN) {
                ++empty;
            }
            if (empty == SHORTEST_EMPTY_RUN || i + empty == n) {
                break;
            }
            i += empty + 1;
        }
        i = std::min(i, start + MAX_RUN);
        PutCount(out, i - start);
        out.insert(out.end(), pixels.begin() + long(start), pixels.begin() + long(i));
        size_t empty = 0;
        while (i < n && pixels[i] == 0 && empty < MAX_RUN) {
            ++i;
            ++empty;
        }
        PutCount(out, empty);
    }
    return out;
}

std::vector<unsigned char> UnsqueezeEmptyRuns(const std::vector<unsigned char>& runs, size_t size) {
    std::vector<unsigned char> pixels(size);
    size_t at = 0, i = 0;
    auto count = [&] {
        size_t c = size_t(runs[i]) | size_t(runs[i + 1]) << 8;
        i += 2;
        return c;
    };
    while (i + 4 <= runs.size()) {
        size_t kept = count();
        std::memcpy(pixels.data() + at, runs.data() + i, kept);
        i += kept;
        at += kept + count();
    }
    return pixels;
}

} // namespace

struct Font::Impl {
    struct Atlas {
        std::shared_ptr<Image> image;
        std::vector<stbtt_packedchar> chars;
        uint64_t lastUse = 0;
    };
    // An atlas made ahead and not drawn yet, its pixels squeezed (a third of the bytes).
    struct Stored {
        std::vector<stbtt_packedchar> chars;
        int width = 0, height = 0;
        std::string name;
        std::vector<unsigned char> runs;
    };

    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0; // em size 1 per font unit
    int ascent = 0, descent = 0, lineGap = 0;
    std::array<int, 256> latinAdvance{};
    std::map<int, Atlas> atlases;
    uint64_t useCount = 0;
    std::set<int> kept;
    std::atomic<int> madeAhead{0};
    std::atomic<int> madeOnFirstUse{0};

    // Atlases built ahead on a worker: it takes sizes from `wanted` in turn and leaves each in
    // `built`, which only the thread that draws takes from. Everything below is under `lock`.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> wanted;
    int building = 0; // the size the worker is on, 0: none
    std::map<int, Stored> built;
    bool stopping = false;
    bool running = false; // the worker is taking sizes
    std::thread worker;

    ~Impl() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        if (worker.joinable()) {
            worker.join();
        }
    }

    int AdvanceUnits(uint32_t codepoint) const {
        if (codepoint < latinAdvance.size()) {
            return latinAdvance[codepoint];
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, int(codepoint), &advance, &bearing);
        return advance;
    }

    // Reads only `data`, which stays as it is while the font is open: safe on any thread.
    // `ahead`: for Store, which keeps the pixels squeezed: a picture half as tall is tried
    // first at each width (the glyphs land where they would in the square, as the packer only
    // turns away places below its bottom), and the rows let go are not copied away.
    Atlas Build(int pixelSize, bool ahead = false) const {
        Atlas atlas;
        atlas.chars.assign(size_t(PackedCount()), stbtt_packedchar{});
        // The narrowest square that holds every glyph.
        for (int side = 128; side <= 4096; side *= 2) {
            for (int tall : {side / 2, side}) {
                if (tall < side && !ahead) {
                    continue;
                }
                std::vector<unsigned char> coverage(size_t(side) * size_t(tall));
                stbtt_pack_context context;
                if (!stbtt_PackBegin(&context, coverage.data(), side, tall, 0, 1, nullptr)) {
                    return atlas;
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
                int packed = stbtt_PackFontRanges(&context, data.data(), 0, ranges.data(),
                                                  int(ranges.size()));
                stbtt_PackEnd(&context);
                if (packed || (side == 4096 && tall == side)) {
                    // The glyphs fill the rows from the top: the empty rows below are let go,
                    // as far as a power of two (so that texture coordinates stay exact).
                    int used = 1;
                    for (const stbtt_packedchar& c : atlas.chars) {
                        used = std::max(used, int(c.y1) + 1);
                    }
                    int rows = tall;
                    while (rows / 2 >= used) {
                        rows /= 2;
                    }
                    coverage.resize(size_t(side) * size_t(rows));
                    if (!ahead) {
                        coverage.shrink_to_fit();
                    }
                    auto image = std::make_shared<Image>();
                    image->width = side;
                    image->height = rows;
                    image->format = Image::Format::Coverage;
                    image->pixels = std::move(coverage);
                    image->version = 1;
                    image->name = "font atlas " + std::to_string(pixelSize) + " px";
                    atlas.image = std::move(image);
                    return atlas;
                }
            }
        }
        return atlas;
    }

    static Stored Store(Atlas atlas) {
        Stored stored;
        stored.chars = std::move(atlas.chars);
        if (atlas.image) {
            stored.width = atlas.image->width;
            stored.height = atlas.image->height;
            stored.name = std::move(atlas.image->name);
            stored.runs = SqueezeEmptyRuns(atlas.image->pixels);
        }
        return stored;
    }

    void BuildWanted() {
        std::unique_lock<std::mutex> hold(lock);
        while (!stopping && !wanted.empty()) {
            building = wanted.front();
            wanted.erase(wanted.begin());
            hold.unlock();
            Stored stored = Store(Build(building, true));
            ++madeAhead;
            hold.lock();
            built[building] = std::move(stored);
            building = 0;
            changed.notify_all();
        }
        running = false;
        changed.notify_all();
    }

    // The atlas built ahead at this size, waiting for it when the worker is on it; false
    // when it is neither built nor being built (then it is taken off the worker's list).
    bool TakeBuilt(int pixelSize, Atlas& out) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return building != pixelSize; });
        auto found = built.find(pixelSize);
        if (found == built.end()) {
            wanted.erase(std::remove(wanted.begin(), wanted.end(), pixelSize), wanted.end());
            return false;
        }
        Stored& stored = found->second;
        if (stored.width > 0) {
            auto image = std::make_shared<Image>();
            image->width = stored.width;
            image->height = stored.height;
            image->format = Image::Format::Coverage;
            image->pixels =
                UnsqueezeEmptyRuns(stored.runs, size_t(stored.width) * size_t(stored.height));
            image->version = 1;
            image->name = std::move(stored.name);
            out.image = std::move(image);
        }
        out.chars = std::move(stored.chars);
        built.erase(found);
        return true;
    }

    Atlas& Get(int pixelSize) {
        auto found = atlases.find(pixelSize);
        if (found != atlases.end()) {
            found->second.lastUse = ++useCount;
            return found->second;
        }
        Atlas atlas;
        if (!TakeBuilt(pixelSize, atlas)) {
            atlas = Build(pixelSize);
            ++madeOnFirstUse;
        }
        Forget(pixelSize);
        Atlas& slot = atlases[pixelSize] = std::move(atlas);
        slot.lastUse = ++useCount;
        return slot;
    }

    // Room for one more atlas: the sizes the scene keeps stay, the least used other goes.
    void Forget(int adding) {
        size_t others = 0;
        for (const auto& [size, atlas] : atlases) {
            others += kept.count(size) == 0;
        }
        if (kept.count(adding) != 0 || others < MAX_ATLASES) {
            return;
        }
        auto oldest = atlases.end();
        for (auto it = atlases.begin(); it != atlases.end(); ++it) {
            if (kept.count(it->first) == 0 &&
                (oldest == atlases.end() || it->second.lastUse < oldest->second.lastUse)) {
                oldest = it;
            }
        }
        atlases.erase(oldest);
    }

    // The sizes to keep from now on; those not built yet, in `sizes` order, to build ahead.
    std::vector<int> Keep(const std::vector<int>& sizes) {
        kept.clear();
        std::vector<int> missing;
        for (int size : sizes) {
            int clamped = ClampPixelSize(size);
            if (kept.insert(clamped).second && atlases.count(clamped) == 0) {
                missing.push_back(clamped);
            }
        }
        return missing;
    }

    void BuildAhead(const std::vector<int>& sizes) {
        std::lock_guard<std::mutex> hold(lock);
        for (int size : sizes) {
            if (size != building && built.count(size) == 0 &&
                std::find(wanted.begin(), wanted.end(), size) == wanted.end()) {
                wanted.push_back(size);
            }
        }
        if (wanted.empty() || running) {
            return;
        }
        // A worker that ran out of sizes has let go of the lock for good: joined at once.
        if (worker.joinable()) {
            worker.join();
        }
        running = true;
        worker = std::thread([this] { BuildWanted(); });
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

void Font::BuildAhead(const std::vector<int>& pixelSizes) {
    std::vector<int> missing = impl_->Keep(pixelSizes);
    if (IsOpen() && !missing.empty()) {
        impl_->BuildAhead(missing);
    }
}

void Font::FinishAhead() {
    std::unique_lock<std::mutex> hold(impl_->lock);
    impl_->changed.wait(hold, [this] { return !impl_->running; });
}

Font::AtlasCounts Font::AtlasesMade() const {
    return {impl_->madeAhead, impl_->madeOnFirstUse};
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
