#include <QuarnGDI/Trapping.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QuarnGDI {

namespace {

struct Field {
    int width, height;
    long long limit;  // squared reach
    std::vector<int32_t> nearest;  // index of the nearest source, -1 none

    long long Distance2(int index, int source) const
    {
        const long long dx = index % width - source % width, dy = index / width - source / width;
        return dx * dx + dy * dy;
    }
    // Takes the neighbour's source when it is nearer than the pixel's own.
    void Offer(int index, int nx, int ny)
    {
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
        const int32_t source = nearest[size_t(ny) * width + nx];
        if (source < 0) return;
        const long long d = Distance2(index, source);
        if (d > limit) return;
        int32_t &mine = nearest[size_t(index)];
        if (mine < 0 || d < Distance2(index, mine)) mine = source;
    }
};

}  // namespace

void TrapPlate(int width, int height, const BYTE *lightness, const BYTE *smallText, BYTE *inks, int graphicPixels,
               int textPixels, int percent)
{
    const int reach = std::max(graphicPixels, textPixels);
    percent = std::clamp(percent, 0, 100);
    if (width <= 0 || height <= 0 || !lightness || !inks || reach <= 0 || percent == 0) return;
    Field field { width, height, (long long)reach * reach, std::vector<int32_t>(size_t(width) * height, -1) };

    // Sources: lighter side of an edge, with nothing lighter beside them.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x, l = lightness[i];
            bool darker = false, lighter = false;
            auto look = [&](int nx, int ny) {
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
                const int n = lightness[ny * width + nx];
                darker |= n < l - kTrapContrast;
                lighter |= n > l + kTrapContrast;
            };
            look(x - 1, y), look(x + 1, y), look(x, y - 1), look(x, y + 1);
            if (darker && !lighter) field.nearest[size_t(i)] = i;
        }

    // Downwards: from the row above and from the left, then from the right.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            field.Offer(i, x - 1, y), field.Offer(i, x - 1, y - 1), field.Offer(i, x, y - 1), field.Offer(i, x + 1, y - 1);
        }
        for (int x = width - 2; x >= 0; --x) field.Offer(y * width + x, x + 1, y);
    }
    // Upwards: from the row below and from the right, then from the left.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = width - 1; x >= 0; --x) {
            const int i = y * width + x;
            field.Offer(i, x + 1, y), field.Offer(i, x + 1, y + 1), field.Offer(i, x, y + 1), field.Offer(i, x - 1, y + 1);
        }
        for (int x = 1; x < width; ++x) field.Offer(y * width + x, x - 1, y);
    }

    // Sources are never changed (each is its own nearest source), so their
    // ink is still the drawn one when it spreads.
    const long long graphic2 = (long long)std::max(graphicPixels, 0) * std::max(graphicPixels, 0);
    const long long text2 = (long long)std::max(textPixels, 0) * std::max(textPixels, 0);
    for (int i = 0; i < width * height; ++i) {
        const int32_t source = field.nearest[size_t(i)];
        if (source < 0 || source == i || lightness[source] <= lightness[i] + kTrapContrast) continue;
        const bool text = smallText && (smallText[i] || smallText[source]);
        if (field.Distance2(i, source) > (text ? text2 : graphic2)) continue;
        const int spread = inks[source] * percent / 100;
        if (spread > inks[i]) inks[i] = BYTE(spread);
    }
}

}  // namespace QuarnGDI
