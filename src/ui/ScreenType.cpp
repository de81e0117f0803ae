/*
 * Maps each screen kind to its scene-file name.
 */
#include "ui/ScreenType.h"

namespace rv {

const char* ScreenTypeName(ScreenType type) {
    switch (type) {
    case ScreenType::None:
        return "None";
    case ScreenType::Menu:
        return "Menu";
    case ScreenType::Game:
        return "Game";
    case ScreenType::End:
        return "End";
    case ScreenType::Dead:
        return "Dead";
    case ScreenType::Debug:
        return "Debug";
    case ScreenType::Restart:
        return "Restart";
    }
    // Reached only by a number outside the enum's listed kinds, which reads as None.
    return "None";
}

} // namespace rv
