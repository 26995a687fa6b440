// Writes the corpus of the brush fuzz target into the folder given: brushes
// (first byte 0) without a texture, with a grey and with a translucent one,
// a vector brush, and brush tables (first byte 1) of none, one and two brushes sharing a
// texture.
#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>

#include <afx.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using BrushPtr = Kernel::CPtr<QuarnGDI::CStroke_Brush>;

// Makes a 12 x 4 bitmap with a fixed byte pattern, so that each run writes the same seeds. The
// bytes go 0, 37, 74 and so on, wrapping at 256: the eighth is 259 - 256 = 3. Since 37 is odd, the
// pattern repeats only after 256 bytes. The loop counts whole scanlines, so any padding at the end
// of a row is filled too.
Kernel::CPtr<QuarnGDI::CLtBitmap> Texture(LONG bits)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> texture(new QuarnGDI::CLtBitmap(12, 4, bits));
    BYTE* pixels = texture->GetBits();
    for (LONG i = 0; i < texture->GetBytesPerScanline() * 4; ++i)
        pixels[i] = static_cast<BYTE>(i * 37);
    return texture;
}

// Builds a bitmap brush, or one without a texture when pTexture is null; the opacity blend is
// switched on only together with a texture.
BrushPtr Brush(LPCTSTR label, QuarnGDI::CLtBitmap* pTexture)
{
    BrushPtr brush(new QuarnGDI::CStroke_Brush);
    brush->SetLabel(label);
    if (pTexture != nullptr) {
        // Smaller than the 12 x 4 texture: columns 1 to 9 of all four rows, so the clip differs
        // from the full picture.
        const CRect clip(1, 0, 10, 4);
        brush->SetTexture(pTexture, &clip);
    }
    brush->SetRepeatAreas({ { 0, 0, false }, { 0.25, 3, true }, { 0.75, 0, false } });
    brush->SetMaxOpacityBlend(pTexture != nullptr);
    return brush;
}

// Two items: a solid square and, half see-through, a graded open curve.
BrushPtr VectorBrush()
{
    // CRect and CPoint hold whole numbers, so the shapes are drawn a hundred times too large and
    // scaled by 0.01. The square becomes 0.5 wide and 1 high, and the curve runs from (0.4, 0.2)
    // to (1, 0.6).
    const Q2DLtGeneral toUnit(0.01, 0, 0, 0, 0.01, 0);
    Q2DCurve square, wave;
    square.AddRect(CRect(0, 0, 50, 100));
    wave.StartCurve(CPoint(40, 20));
    wave.AddCubic(CPoint(60, 0), CPoint(80, 100), CPoint(100, 60));
    QuarnGDI::CStrokeVectorDesc desc;
    desc.Add(QuarnGDI::CStrokeVectorItem({ QuarnGDI::CStrokeVectorItem::MakeCurve(square, toUnit) },
                                         QuarnGDI::CFillSolid(RGB(10, 120, 40)), nullptr));
    QuarnGDI::CFillLinear graded;
    graded.SetDefaultControls(CRect(0, 0, 1, 1));
    const QuarnGDI::CTransparencyFlat half(128);
    desc.Add(QuarnGDI::CStrokeVectorItem({ QuarnGDI::CStrokeVectorItem::MakeCurve(wave, toUnit) }, graded, &half));
    BrushPtr brush(new QuarnGDI::CStroke_Brush);
    brush->SetLabel(L"Vector");
    brush->SetVectorDesc(&desc);
    return brush;
}

// Writes one seed: the kind byte, then whatever body stores. Returns false when the file cannot be
// opened or takes fewer bytes than it was given.
template <class Body> bool Write(const std::string& path, BYTE kind, Body&& body)
{
    CMemFile output;
    {
        CArchive ar(&output, CArchive::store);
        // The maps are opened before anything is stored and closed while the archive is still
        // open, the same order the fuzz target's Run keeps.
        Persist::CArchiveMaps::Instance().OpenArchive(ar);
        // Stored as a single byte at offset 0. The target tests its lowest bit and starts its own
        // archive at the byte after it.
        ar << kind;
        body(ar);
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
        ar.Close();
    }
    // Measured only after the archive is closed, because an archive buffers and the last bytes
    // reach the memory file on Close.
    const auto size = static_cast<size_t>(output.GetLength());
    BYTE* bytes = output.Detach();
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes, 1, size, file) == size;
    if (file != nullptr)
        std::fclose(file);
    free(bytes);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_brushes_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    Kernel::CPtr<QuarnGDI::CLtBitmap> grey = Texture(24), translucent = Texture(32);
    // The tables below pick brushes by position, 1 for grey and 3 for vector, so a change of order
    // here changes what they contain.
    const std::vector<std::pair<std::string, BrushPtr>> brushes = {
        { "brush-plain", Brush(L"Plain", nullptr) },
        { "brush-grey", Brush(L"Grey", grey.Get()) },
        { "brush-translucent", Brush(L"Translucent", translucent.Get()) },
        { "brush-vector", VectorBrush() },
    };
    bool ok = true;
    for (const auto& entry : brushes) {
        QuarnGDI::CStroke_Brush* pBrush = entry.second.Get();
        // The &= still runs Write after an earlier failure, so every seed is attempted and one
        // failure only turns the exit code to 1.
        ok &= Write(folder + "/" + entry.first, 0, [&](CArchive& ar) { pBrush->Serialize(ar); });
    }
    // The shared-texture table holds two brushes made from the same bitmap object, not from two
    // equal ones, so storing it covers a repeated reference.
    const std::vector<std::pair<std::string, std::vector<BrushPtr>>> tables = {
        { "table-empty", {} },
        { "table-one", { brushes[1].second } },
        { "table-shared-texture", { brushes[1].second, Brush(L"Same picture", grey.Get()) } },
        { "table-vector", { brushes[3].second } },
    };
    for (const auto& table : tables) {
        const std::vector<BrushPtr>& members = table.second;
        // Follows the target's SerializeTable step by step: schema 0, the count, then each brush
        // through WriteObject, which records its class as well. The empty table is therefore just
        // schema and count. A change to the table's stored form has to be made in both places.
        ok &= Write(folder + "/" + table.first, 1, [&](CArchive& ar) {
            int schema = 0, count = static_cast<int>(members.size());
            QCFF::SerializeSchema(ar, schema);
            QCFF::SerializeAsDWord(ar, count);
            for (const BrushPtr& brush : members)
                ar.WriteObject(brush.Get());
        });
    }
    return ok ? 0 : 1;
}
