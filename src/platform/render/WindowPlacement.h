#pragma once
// Where the window was and how large, kept between runs in a small file of its own in the
// data folder (the game's store holds only the game's keys). Positions and sizes are in
// points, as SDL places windows.

#include <string>
#include <vector>

namespace rv {

struct WindowPlacement {
    static constexpr const char* FILE_NAME = "window.json";
    // Smaller than this is not a window anyone left on purpose.
    static constexpr int MIN_SIDE = 64;

    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };

    int x = 0;
    int y = 0;
    int width = 540;
    int height = 960;
    bool fullscreen = false;

    // False when there is nothing to use: `problem` stays empty for a missing file and says
    // what is wrong with a damaged one.
    static bool Read(const std::string& path, WindowPlacement& out, std::string& problem);
    bool Write(const std::string& path) const;
    // The placement moved onto the display it mostly lies on, shrunk to fit its usable area;
    // on none of them (a monitor that is gone), centred on the first. `displays` are usable
    // areas, the primary first.
    WindowPlacement OnDisplays(const std::vector<Area>& displays) const;
};

} // namespace rv
