#pragma once
// The windows are laid out in twips, 15 twips to a pixel (96 dpi).

namespace twips {
constexpr int perPixel = 15;
constexpr int toPixels(double t) { return int(t / perPixel + (t >= 0 ? 0.5 : -0.5)); }
constexpr double fromPixels(int px) { return double(px) * perPixel; }
} // namespace twips
