/*
 * Loads a sprite's settings and decodes its picture into memory. Load resolves the path against
 * the scene file's folder, has ReadPicture decode it, and only then checks the border, since the
 * limit depends on the decoded size. Failures go to the reader as errors, and a failed decode
 * leaves image null.
 */
#include "platform/ui/Sprite.h"

#include "platform/core/FieldReader.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>

namespace rv {

void Sprite::Load(FieldReader& reader) {
    reader.Read("file", file);
    reader.Read("border", border);
    if (file.empty()) {
        reader.Error("file", "a sprite needs the file of its picture");
        return;
    }
    std::filesystem::path path =
        std::filesystem::path(reader.Context().file).parent_path() / std::filesystem::path(file);
    std::string error;
    image = ReadPicture(path.lexically_normal().string(), error);
    if (!image) {
        reader.Error("file", error);
        return;
    }
    // A 100 by 60 picture allows a border up to 30; a value out of range becomes 0, which UiImage
    // draws unsliced.
    if (border < 0 || border * 2 > float(std::min(image->width, image->height))) {
        reader.Error("border", "must lie from 0 to half the picture's smaller side");
        border = 0;
    }
}

std::shared_ptr<Image> Sprite::ReadPicture(const std::string& path, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image deliver four bytes a pixel whatever the file holds, which the p
    // * 4 indexing below relies on.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        error = "cannot read the picture " + path + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    const size_t count = size_t(width) * size_t(height);
    bool white = true;
    // The scan stops at the first pixel that is not white, even a fully transparent one, and the
    // picture then keeps all four channels.
    for (size_t p = 0; p < count && white; ++p) {
        white = pixels[p * 4] == 255 && pixels[p * 4 + 1] == 255 && pixels[p * 4 + 2] == 255;
    }
    if (white) {
        // Icons are white shapes tinted by their colour: their alpha is all there is.
        image->format = Image::Format::Coverage;
        image->pixels.resize(count);
        for (size_t p = 0; p < count; ++p) {
            image->pixels[p] = pixels[p * 4 + 3];
        }
    } else {
        image->pixels.assign(pixels, pixels + count * 4);
    }
    image->version = 1;
    image->name = path;
    stbi_image_free(pixels);
    return image;
}

} // namespace rv
