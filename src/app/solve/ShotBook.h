#pragma once
// The shot book: the most forgiving shot of each piece, written by `rolvane solve --book` and
// read by the autoplay bot, so that it need not sweep a piece before playing it. Each entry is
// kept under a key of everything the shot depends on in the scene: the piece's template and
// every template it names, the ball's, the cue's and the borders' (with theirs), the scene's
// settings and resources, the drag surface and the level controller. An entry whose key no
// longer matches belongs to a piece changed since, and is not used.

#include "app/solve/PieceShot.h"

#include <map>
#include <string>

namespace rv {

class ShotBook {
public:
    // Beside the scene file.
    static constexpr const char* FILE_NAME = "shots.json";
    static std::string PathBeside(const std::string& scenePath);

    // The key of every template of the scene, by name; false with the problem when a file of
    // the scene cannot be read.
    static bool PieceKeys(const std::string& scenePath, std::map<std::string, std::string>& keys,
                          std::string& problem);

    // A missing file reads as an empty book.
    bool Read(const std::string& path, std::string& problem);
    bool Write(const std::string& path, std::string& problem) const;

    // The piece's entry when it was made under this key; else null.
    const PieceShot* Fresh(const std::string& piece, const std::string& key) const;
    void Set(const std::string& piece, const std::string& key, const PieceShot& shot);
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::string key;
        PieceShot shot;
    };
    std::map<std::string, Entry> entries_;
};

} // namespace rv
