/*
 * Moves the shapes and works out their colours; drawing is left to the caller. The constructor
 * scatters the corners with a seeded generator, so the same size and seed replay the same motion.
 * Each step() then adds the new outlines to the front of the trails, whose indexes colour() takes
 * as ages.
 */
#include "samples/saver/Ribbons.h"

#include <algorithm>
#include <cmath>

namespace ribbons {

// The minimum of 16 keeps the modulo and the clamps below valid for a zero or negative size.
Ribbons::Ribbons(int width, int height, std::uint32_t seed)
    : width_(std::max(width, 16)), height_(std::max(height, 16)), seed_(seed ? seed : 1) {
    for (auto& shape : corners_)
        for (Corner& c : shape) {
            c.x = random() % static_cast<std::uint32_t>(width_);
            c.y = random() % static_cast<std::uint32_t>(height_);
            c.dx = speed();
            c.dy = speed();
        }
}

std::uint32_t Ribbons::random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return seed_ >> 8;
}

// Corners move a few pixels per frame, scaled to the screen so big screens don't crawl.
double Ribbons::speed() {
    const double base = std::max(width_, height_) / 320.0;
    // The factor runs from 1 to just under 3.5: a 1920-pixel side gives base 6, so 6 to about 21
    // pixels per frame.
    const double s = base * (1.0 + (random() % 1000) / 400.0);
    return random() & 1 ? s : -s;
}

void Ribbons::step() {
    ++frame_;
    for (int s = 0; s < kShapes; ++s) {
        Outline outline;
        for (int k = 0; k < kCorners; ++k) {
            Corner& c = corners_[s][k];
            c.x += c.dx;
            c.y += c.dy;
            if (c.x < 0 || c.x >= width_) {
                c.dx = -c.dx;
                // At width 320, a corner at 318.5 moving by 3 reaches 321.5, is put at 319 and
                // next goes to 316.
                c.x = std::clamp(c.x, 0.0, width_ - 1.0);
            }
            if (c.y < 0 || c.y >= height_) {
                c.dy = -c.dy;
                c.y = std::clamp(c.y, 0.0, height_ - 1.0);
            }
            outline[k] = {static_cast<int>(c.x), static_cast<int>(c.y)};
        }
        trails_[s].push_front(outline);
        if (trails_[s].size() > kTrail) trails_[s].pop_back();
    }
}

Rgb Ribbons::colour(int shape, int age) const {
    const double hue = frame_ * 0.7 + shape * (360.0 / kShapes);
    const double fade = 1.0 - static_cast<double>(age) / kTrail;
    // Squaring makes the fade steep at first: age 14 gives a value of 0.36, and the oldest, 27,
    // about 0.15.
    return fromHue(hue, 0.15 + 0.85 * fade * fade);
}

Rgb fromHue(double hue, double value) {
    // The second fmod brings negative hues round: -30 becomes 330, so sector 5 with f 0.5, full
    // red and half blue.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    const int sector = static_cast<int>(hue) % 6;
    const double f = hue - std::floor(hue);
    const double v = std::clamp(value, 0.0, 1.0) * 255.0;
    const double down = v * (1 - f), up = v * f;
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = v;
        g = up;
        break;
    case 1:
        r = down;
        g = v;
        break;
    case 2:
        g = v;
        b = up;
        break;
    case 3:
        g = down;
        b = v;
        break;
    case 4:
        r = up;
        b = v;
        break;
    default:
        r = v;
        b = down;
        break;
    }
    auto byte = [](double x) { return static_cast<std::uint8_t>(std::lround(x)); };
    return {byte(r), byte(g), byte(b)};
}

}  // namespace ribbons
