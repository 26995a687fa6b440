// Writes the preset stroke brushes of the installation: one brush file
// ("vnr") per brush, every category a folder:
//   MakePresetBrushes <folder>
// Each brush keeps one identity from build to build, so that documents and
// the users' copies name the same brush. Textures are drawn here: a grey
// band along the stroke whose coverage the alpha gives.
#include <Common/CryptoID.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <afx.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr LONG kWidth = 256;
constexpr LONG kHeight = 64;

// The original runtime's generator, so that a texture is the same everywhere.
class CRandom
{
public:
    explicit CRandom(unsigned seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }
    double Unit() { return Next() / 32767.0; }

private:
    unsigned m_state;
};

// Coverage 0..1 of the texel at x (0..1 along the stroke) and y (-1..1 across it).
using Coverage = std::function<double(double x, double y, CRandom& random)>;

struct Preset
{
    const wchar_t* category;  // empty: the library folder itself
    const wchar_t* name;
    DWORD id;
    std::vector<QuarnGDI::CStrokeRepeatArea> areas;
    Coverage coverage;
};

double Clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Ends that round off over the first and last tenth of the texture.
double Ends(double x)
{
    return Clamp01(std::min(x, 1 - x) * 10);
}

const std::vector<Preset>& Presets()
{
    using Area = QuarnGDI::CStrokeRepeatArea;
    static const std::vector<Preset> presets = {
        { L"Artistic", L"Chalk", 1, { Area { 0, 0, false }, Area { 0.1, 1, true }, Area { 0.9, 0, false } },
          [](double x, double y, CRandom& r) {
              return Clamp01((1 - std::pow(std::fabs(y), 3)) * Ends(x) * (r.Unit() < 0.7 ? 1 : 0.2));
          } },
        { L"Artistic", L"Charcoal", 2, { Area { 0, 0, false }, Area { 0.1, 1, true }, Area { 0.9, 0, false } },
          [](double x, double y, CRandom& r) {
              const double grain = 0.5 + 0.5 * r.Unit();
              return Clamp01((1 - y * y) * Ends(x) * grain);
          } },
        { L"Artistic", L"Dry Bristle", 3, { Area { 0, 1, true } },
          [](double x, double y, CRandom& r) {
              // Bristles across the band, each with its own strength.
              const int bristle = static_cast<int>((y + 1) * 8);
              CRandom strand(static_cast<unsigned>(bristle) * 7919u);
              const double strength = strand.Unit();
              return Clamp01(strength * (0.6 + 0.4 * r.Unit()) * (1 - std::fabs(y)) * 2 * Ends(x));
          } },
        { L"Calligraphy", L"Flat Nib", 4, { Area { 0, 0, false } },
          [](double x, double y, CRandom&) { return std::fabs(y) < 0.9 ? Ends(x) : 0.0; } },
        { L"Calligraphy", L"Ribbon", 5, { Area { 0, 2, true } },
          [](double x, double y, CRandom&) {
              const double twist = std::fabs(std::cos(x * 3.14159265358979 * 2));
              return std::fabs(y) <= twist ? 1.0 : 0.0;
          } },
        { L"Textures", L"Dots", 6, { Area { 0, 1, true } },
          [](double x, double y, CRandom&) {
              const double cx = std::fmod(x * 8, 1.0) - 0.5;
              return cx * cx + y * y / 4 < 0.12 ? 1.0 : 0.0;
          } },
        { L"Textures", L"Rope", 7, { Area { 0, 1, true } },
          [](double x, double y, CRandom&) {
              const double strand = std::fmod(x * 8 + y * 0.5 + 2, 1.0);
              return Clamp01((1 - std::fabs(y)) * 3) * (0.4 + 0.6 * std::sin(strand * 3.14159265358979));
          } },
        { L"", L"Marker", 8, { Area { 0, 0, false } },
          [](double, double y, CRandom&) { return Clamp01((1 - std::fabs(y)) * 4); } },
    };
    return presets;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> DrawTexture(const Preset& preset)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> texture(new QuarnGDI::CLtBitmap);
    if (!texture->Create(kWidth, kHeight, 32))
        return nullptr;
    CRandom random(preset.id * 2654435761u);
    BYTE* bits = texture->GetBits();
    const LONG stride = texture->GetBytesPerScanline();
    for (LONG row = 0; row < kHeight; ++row) {
        BYTE* pixel = bits + static_cast<size_t>(row) * stride;
        const double y = (row + 0.5) / kHeight * 2 - 1;
        for (LONG col = 0; col < kWidth; ++col, pixel += 4) {
            const double x = (col + 0.5) / kWidth;
            const auto alpha = static_cast<BYTE>(std::lround(255 * Clamp01(preset.coverage(x, y, random))));
            pixel[0] = pixel[1] = pixel[2] = 32;
            pixel[3] = alpha;
        }
    }
    texture->SetSerializeFormat(QuarnGDI::CLtBitmap::FormatPNG);
    return texture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakePresetBrushes <folder>\n");
        return 2;
    }
    const CString root(argv[1]);
    for (const Preset& preset : Presets()) {
        CString folder = root;
        if (*preset.category != 0) {
            folder += L"\\";
            folder += preset.category;
        }
        ::CreateDirectoryW(folder, nullptr);
        Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
        // Fixed identities in a block of our own.
        GUID id { 0x7B5E0000u | preset.id, 0x4A11, 0x4B52, { 0x9C, 0x3D, 0x56, 0x4E, 0x52, 0x42, 0x52, 0x53 } };
        brush->SetID(QCCryptoID(id));
        brush->SetLabel(preset.name);
        Kernel::CPtr<QuarnGDI::CLtBitmap> texture = DrawTexture(preset);
        brush->SetTexture(texture.Get());
        brush->SetRepeatAreas(preset.areas);
        brush->SetFileName(folder + L"\\" + preset.name + L".vnr");
        if (!brush->SerializeFile(FALSE)) {
            std::fprintf(stderr, "MakePresetBrushes: cannot write %ls\n", brush->GetFileName().GetString());
            return 1;
        }
    }
    return 0;
}
