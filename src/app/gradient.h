#pragma once

#include <cstdint>
#include <vector>

struct TRgb {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    friend bool operator==(const TRgb &, const TRgb &) = default;
};

// The about box's background picture: the corner colour at the top left,
// falling off along a quarter cosine to the right and downwards towards the
// base colour, so the picture blends into a panel of the base colour.
// value = base + (corner - base) * cos(x*pi/(2W)) * cos(y*pi/(2H)), rounded
// to the nearest integer, halves to even. Pixels row by row, width * height
// of them; empty for a width or height below 1.
std::vector<TRgb> GradientPixels(int width, int height, TRgb corner, TRgb base);
