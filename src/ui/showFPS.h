#pragma once
// A frame-rate counter on a UI text: the frame's game-time step smoothed with a weight of
// 0.1 for the newest frame, shown as its inverse rounded up. While game time stands still
// (time scale 0, the pause card) the step is 0 and its inverse no number, so the counter
// keeps the value it last showed.
//
// Scene fields: "fpsText" (the text), "onlyWithShowFps" (the counter's object, with whatever
// backs the text, shows only in a run started with --show-fps; off: always).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace rv {

class Text;

class showFPS : public Component {
public:
    static constexpr float SMOOTHING = 0.1f;

    Handle<Text> fpsText;
    bool onlyWithShowFps = false;
    float deltaTime = 0;

    // The rate shown for a smoothed frame time; empty for one of 0 or less.
    static std::string RateText(float smoothedSeconds);

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnUpdate() override;
};

} // namespace rv
