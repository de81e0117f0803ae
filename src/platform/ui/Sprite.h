#pragma once
// A picture for UI images: the "resources.sprites" section of a scene file.
//
//   "sprites": { "button": { "file": "../sprites/rounded_rect.png", "border": 52 } }
//
// `file` is a PNG, relative to the folder of the scene file that names it. `border` is the
// width in pixels of the edges that a sliced image keeps unstretched (its corners); drawn,
// one sprite pixel is one UI unit.

#include "platform/render/Image.h"

#include <memory>
#include <string>

namespace rv {

class FieldReader;

struct Sprite {
    std::string file;
    float border = 0; // pixels
    std::shared_ptr<const Image> image;

    void Load(FieldReader& reader);
    // Reads a PNG (or any picture stb_image reads) into rows from the top: RGBA, or coverage
    // when every pixel is white (a quarter of the memory, drawn the same).
    static std::shared_ptr<Image> ReadPicture(const std::string& path, std::string& error);
};

} // namespace rv
