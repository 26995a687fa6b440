#include <QuarnGDI/contexts/Trapping.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QuarnGDI {

namespace {

// The nearest source of each pixel, by its coordinates (x -1: none).
struct Source {
    int32_t x { -1 }, y { -1 };
};

struct Field {
    int width, height;
    long long limit;  // squared reach
    std::vector<Source> nearest;

    static long long Distance2(int x, int y, const Source &s)
    {
        const long long dx = x - s.x, dy = y - s.y;
        return dx * dx + dy * dy;
    }
    // Takes the neighbour's source when it is nearer than the pixel's own.
    void Offer(Source &mine, int x, int y, int nx, int ny) const
    {
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
        const Source &theirs = nearest[size_t(ny) * width + nx];
        if (theirs.x < 0) return;
        const long long d = Distance2(x, y, theirs);
        if (d > limit) return;
        if (mine.x < 0 || d < Distance2(x, y, mine)) mine = theirs;
    }
};

}  // namespace

void TrapPlate(int width, int height, const BYTE *lightness, const BYTE *smallText, BYTE *inks, int graphicPixels,
               int textPixels, int percent)
{
    const int reach = std::max(graphicPixels, textPixels);
    percent = std::clamp(percent, 0, 100);
    if (width <= 0 || height <= 0 || !lightness || !inks || reach <= 0 || percent == 0) return;
    Field field { width, height, (long long)reach * reach, std::vector<Source>(size_t(width) * height) };

    // Sources: inked pixels on the lighter side of an edge, with nothing
    // lighter beside them that has as much ink (that one spreads from
    // further out: an anti-aliased edge pixel is not where a trap starts).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x, l = lightness[i];
            if (inks[i] == 0) continue;
            bool darker = false, lighter = false;
            auto look = [&](int nx, int ny) {
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
                const int n = lightness[ny * width + nx];
                darker |= n < l - kTrapContrast;
                lighter |= n > l + kTrapContrast && inks[ny * width + nx] >= inks[i];
            };
            look(x - 1, y), look(x + 1, y), look(x, y - 1), look(x, y + 1);
            if (darker && !lighter) field.nearest[size_t(i)] = Source { x, y };
        }

    // Downwards: from the row above and from the left, then from the right.
    for (int y = 0; y < height; ++y) {
        Source *row = field.nearest.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            Source &mine = row[x];
            field.Offer(mine, x, y, x - 1, y), field.Offer(mine, x, y, x - 1, y - 1);
            field.Offer(mine, x, y, x, y - 1), field.Offer(mine, x, y, x + 1, y - 1);
        }
        for (int x = width - 2; x >= 0; --x) field.Offer(row[x], x, y, x + 1, y);
    }
    // Upwards: from the row below and from the right, then from the left.
    for (int y = height - 1; y >= 0; --y) {
        Source *row = field.nearest.data() + size_t(y) * width;
        for (int x = width - 1; x >= 0; --x) {
            Source &mine = row[x];
            field.Offer(mine, x, y, x + 1, y), field.Offer(mine, x, y, x + 1, y + 1);
            field.Offer(mine, x, y, x, y + 1), field.Offer(mine, x, y, x - 1, y + 1);
        }
        for (int x = 1; x < width; ++x) field.Offer(row[x], x, y, x - 1, y);
    }

    // Sources are never changed (each is its own nearest source), so their
    // ink is still the drawn one when it spreads.
    const long long graphic2 = (long long)std::max(graphicPixels, 0) * std::max(graphicPixels, 0);
    const long long text2 = (long long)std::max(textPixels, 0) * std::max(textPixels, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const Source &s = field.nearest[i];
            if (s.x < 0 || (s.x == x && s.y == y)) continue;
            const size_t source = size_t(s.y) * width + s.x;
            if (lightness[source] <= lightness[i] + kTrapContrast) continue;
            const bool text = smallText && (smallText[i] || smallText[source]);
            if (Field::Distance2(x, y, s) > (text ? text2 : graphic2)) continue;
            const int spread = inks[source] * percent / 100;
            if (spread > inks[i]) inks[i] = BYTE(spread);
        }
}

}  // namespace QuarnGDI
