#pragma once
// What a run calls around each frame besides the engine: the bot before it, the probe after
// it, and the level count that can end the run.

#include "app/BallProbe.h"
#include "app/autoplay/AutoPlayer.h"
#include "app/autoplay/LevelTally.h"

namespace rv {

struct RunHooks {
    BallProbe* probe = nullptr;
    AutoPlayer* bot = nullptr;
    LevelTally* tally = nullptr;

    void BeforeFrame() const {
        if (bot) {
            bot->BeforeFrame();
        }
    }
    void AfterFrame(Engine& engine) const {
        if (probe) {
            probe->AfterFrame(engine);
        }
    }
    bool Finished() const { return tally && tally->Done(); }
};

} // namespace rv
