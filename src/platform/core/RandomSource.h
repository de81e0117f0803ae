#pragma once
// Random integers for the game; replaceable in tests, seedable for replays.

#include <cstdint>
#include <random>

namespace rv {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // An integer in [min, max); min when the range is empty.
    virtual int Range(int min, int max) = 0;
};

class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed) : engine_(seed) {}
    int Range(int min, int max) override;

private:
    std::mt19937_64 engine_;
};

} // namespace rv
