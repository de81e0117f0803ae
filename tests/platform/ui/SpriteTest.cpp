// Pictures read for sprites: white icons keep only their alpha, anything with colour stays
// RGBA, and both hold the very alpha of the file.
#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>

namespace rv::test {
namespace {

TEST(SpriteTest, AWhitePictureKeepsItsAlphaAsCoverageAndAColouredOneStaysRgba) {
    const struct {
        const char* file;
        Image::Format format;
    } cases[] = {
        {"ring.png", Image::Format::Coverage},
        {"rounded_rect.png", Image::Format::Coverage},
        {"hand.png", Image::Format::Rgba},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Adjacent string literals are joined at compile time here, so the macro has to expand to
        // a quoted literal; a variable would not compile.
        const std::string path = std::string(ROLVANE_SOURCE_DIR "/assets/sprites/") + c.file;
        std::string error;
        std::shared_ptr<Image> image = Sprite::ReadPicture(path, error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->format, c.format);
        int width = 0, height = 0, channels = 0;
        // The last argument makes stb_image return four bytes a pixel whatever the file stores, so
        // alpha is at p * 4 + 3 for each picture; channels receives the file's own count.
        unsigned char* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(rgba, nullptr);
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, height);
        const size_t count = size_t(width) * size_t(height);
        // The loop below indexes pixels by count, so a wrong size has to end the test here, before
        // anything is read past the end.
        ASSERT_EQ(image->pixels.size(), count * size_t(image->BytesPerPixel()));
        // Mismatches are summed so that a wrong picture gives one failure with a total, not one
        // for each byte.
        size_t differing = 0, seeThrough = 0;
        for (size_t p = 0; p < count; ++p) {
            if (image->format == Image::Format::Coverage) {
                differing += image->pixels[p] != rgba[p * 4 + 3];
            } else {
                for (int k = 0; k < 4; ++k) {
                    differing += image->pixels[p * 4 + size_t(k)] != rgba[p * 4 + size_t(k)];
                }
            }
            // A fully opaque picture would match with any constant 255 alpha, so some pixels must
            // be less than opaque.
            seeThrough += rgba[p * 4 + 3] < 255;
        }
        stbi_image_free(rgba);
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(seeThrough, 0u) << "a picture with an outline to keep";
    }
}

} // namespace
} // namespace rv::test
