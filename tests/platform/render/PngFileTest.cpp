// PNG files written a row at a time read back as the very pixels given, at any size.
#include "support/Screenshot.h"

#include "platform/render/PngFile.h"

#include <gtest/gtest.h>

#include <random>

namespace rv::test {
namespace {

TEST(PngFileTest, WrittenPicturesReadBackPixelForPixel) {
    const struct {
        int width, height;
        bool noise;
    } cases[] = {{1, 1, false}, {3, 2, true}, {540, 960, false}, {257, 300, true}};
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> rgb(size_t(c.width) * size_t(c.height) * 3);
        for (size_t i = 0; i < rgb.size(); ++i) {
            // Noise, which compresses into many blocks, or flat bands with edges, which
            // compress to little.
            rgb[i] = c.noise ? uint8_t(random()) : uint8_t((i / 3 / 50) * 40 + i % 3 * 90);
        }
        const std::string path = ::testing::TempDir() + "/png-file-test.png";
        ASSERT_TRUE(PngFile::WriteRgb(path, c.width, c.height, rgb));
        Picture read = Picture::Load(path);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.rgb, rgb);
    }
}

TEST(PngFileTest, AFileThatCannotBeWrittenIsReported) {
    std::vector<uint8_t> rgb(12, 200);
    EXPECT_FALSE(PngFile::WriteRgb("/no/such/folder/shot.png", 2, 2, rgb));
    EXPECT_FALSE(PngFile::WriteRgb(::testing::TempDir() + "/short.png", 3, 3, rgb))
        << "fewer bytes than the size asks for";
}

} // namespace
} // namespace rv::test
