/*
 * Turns CMYK inks into RGB, either by interpolating in a four-dimensional table read from a file
 * or, with no table loaded, by plain arithmetic. Instance hands out one shared mapper and loads
 * the table into it, Load swaps a new table in only once it has been read whole, and MapToRGB
 * works from whatever is current.
 */
#include <QuarnGDI/colour/CMYK_Mapper.h>

#include <vnpath.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace QuarnGDI {

namespace {

bool g_semiPermanent = false;
constexpr char kMagic[8] = { 'Q', 'C', 'M', 'Y', 'K', 'M', 'A', 'P' };

}  // namespace

CCMYK_Mapper& CCMYK_Mapper::Instance(LPCTSTR tablePath)
{
    static CCMYK_Mapper mapper;
    // With the semi-permanent flag set, a table already loaded stays whatever path is passed;
    // without it, each call with a path loads again.
    if (tablePath && *tablePath && (!mapper.HasTable() || !g_semiPermanent))
        mapper.Load(tablePath);
    return mapper;
}

void CCMYK_Mapper::SetSemiPerm(bool semiPermanent) { g_semiPermanent = semiPermanent; }

bool CCMYK_Mapper::IsSemiPerm() { return g_semiPermanent; }

bool CCMYK_Mapper::Load(LPCTSTR tablePath)
{
    if (!tablePath || !*tablePath)
        return false;
    std::ifstream in(VnToNativePath(tablePath), std::ios::binary);
    if (!in)
        return false;
    char magic[8];
    unsigned char size = 0;
    // An axis needs at least two points, since MapToRGB blends between neighbours.
    if (!in.read(magic, 8) || std::memcmp(magic, kMagic, 8) != 0 || !in.read(reinterpret_cast<char*>(&size), 1)
        || size < 2 || size > 33)
        return false;
    const size_t points = static_cast<size_t>(size) * size * size * size;
    std::vector<BYTE> table(points * 3);
    if (!in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size())))
        return false;
    m_table.swap(table);
    m_size = size;
    return true;
}

void CCMYK_Mapper::Unload()
{
    m_table.clear();
    m_size = 0;
}

COLORREF CCMYK_Mapper::MapToRGB(BYTE c, BYTE m, BYTE y, BYTE k) const
{
    if (!m_size) {
        const int white = 255 - k;
        return RGB((255 - c) * white / 255, (255 - m) * white / 255, (255 - y) * white / 255);
    }
    const int last = m_size - 1;
    const BYTE inks[4] = { c, m, y, k };
    int base[4];
    double frac[4];
    for (int i = 0; i < 4; ++i) {
        const double at = inks[i] * last / 255.0;
        // Full ink uses the last cell with fraction 1, so base + 1 stays inside the table: with 33
        // points, 255 gives base 31, not 32.
        base[i] = at >= last ? last - 1 : static_cast<int>(at);
        frac[i] = at - base[i];
    }
    double sum[3] = { 0, 0, 0 };
    for (int corner = 0; corner < 16; ++corner) {
        double weight = 1.0;
        size_t index = 0;
        for (int i = 0; i < 4; ++i) {
            const int step = (corner >> (3 - i)) & 1;
            weight *= step ? frac[i] : 1.0 - frac[i];
            // Cyan varies slowest in the table and black fastest.
            index = index * static_cast<size_t>(m_size) + static_cast<size_t>(base[i] + step);
        }
        for (int channel = 0; channel < 3; ++channel)
            sum[channel] += weight * m_table[index * 3 + static_cast<size_t>(channel)];
    }
    const auto round = [](double v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    return RGB(round(sum[0]), round(sum[1]), round(sum[2]));
}

}  // namespace QuarnGDI
