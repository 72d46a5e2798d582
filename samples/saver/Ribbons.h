// The sample's animation: a few four-cornered shapes whose corners drift and bounce off
// the screen edges, each trailing a fading ribbon of its earlier positions, with slowly
// turning colours. Pure arithmetic, so it can be checked without a screen.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

namespace ribbons {

struct Point {
    int x, y;
};

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr int kShapes = 3;
constexpr int kCorners = 4;
constexpr int kTrail = 28;  // positions kept per shape

using Outline = std::array<Point, kCorners>;

class Ribbons {
public:
    Ribbons(int width, int height, std::uint32_t seed);

    // Advances one frame.
    void step();
    // Positions of one shape, newest first.
    const std::deque<Outline>& trail(int shape) const { return trails_[shape]; }
    // Colour of a shape at a trail age (0 newest): the hue turns with time, older
    // positions fade towards black.
    Rgb colour(int shape, int age) const;

private:
    struct Corner {
        double x, y, dx, dy;
    };
    std::uint32_t random();
    double speed();
    int width_, height_;
    std::uint32_t seed_;
    long frame_ = 0;
    std::array<std::array<Corner, kCorners>, kShapes> corners_{};
    std::array<std::deque<Outline>, kShapes> trails_;
};

// Hue in degrees (any value), full saturation, value 0..1.
Rgb fromHue(double hue, double value);

}  // namespace ribbons
