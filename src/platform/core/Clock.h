#pragma once
// Frame time, time scale and frame count. Game time is unscaled time times the time scale.

namespace rv {

class Clock {
public:
    // Advances one frame of unscaledSeconds of real time.
    void Advance(float unscaledSeconds);

    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double Time() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    long FrameCount() const { return frameCount_; }

    float timeScale = 1;
    // The player's pause: while held, game time stands still whatever the time scale says, so
    // that whoever sets the scale (the ads) cannot end it.
    bool held = false;
    int targetFrameRate = 60;
    // Frame times above this are clipped, so a stall does not fling the ball.
    float maximumDeltaTime = 1.0f / 3.0f;

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    long frameCount_ = 0;
};

} // namespace rv
