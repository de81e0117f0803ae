#pragma once
// The screen on display during play: a plain screen with nothing of its own, so that only the
// HUD (the stages bar, the skip button) lies over the table.

#include "ui/BaseScreen.h"

namespace rv {

class GameScreen : public BaseScreen {};

} // namespace rv
