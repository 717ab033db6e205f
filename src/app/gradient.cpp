#include "app/gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

uint8_t Channel(int base, int corner, double across, double down)
{
    // std::nearbyint rounds in the default mode, to nearest with halves to even.
    const double v = std::nearbyint(base + (corner - base) * across * down);
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

} // namespace

std::vector<TRgb> GradientPixels(int width, int height, TRgb corner, TRgb base)
{
    std::vector<TRgb> pixels;
    if (width < 1 || height < 1)
        return pixels;
    pixels.reserve(size_t(width) * size_t(height));
    std::vector<double> across(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        across[size_t(x)] = std::cos(x * std::numbers::pi / (2.0 * width));
    for (int y = 0; y < height; ++y) {
        const double down = std::cos(y * std::numbers::pi / (2.0 * height));
        for (int x = 0; x < width; ++x) {
            const double a = across[size_t(x)];
            pixels.push_back({Channel(base.R, corner.R, a, down), Channel(base.G, corner.G, a, down),
                              Channel(base.B, corner.B, a, down)});
        }
    }
    return pixels;
}
