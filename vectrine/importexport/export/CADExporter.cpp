/*
 * Writes the first page of an export as a DXF file of plain polylines. Save turns away formats
 * other than DXF, has Collect fill a writer in memory and only then writes to disk. Collect
 * renders the page layer by layer through a capturing render context, which flattens curves,
 * converts to inches and files each outline under the layer set last.
 */
#include "importexport/export/CADExporter.h"

#include "importexport/export/IExportInfo.h"

#include <Q2DCurve.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/VectorRC.h>

#include <afxwin.h>

#include <string>
#include <vector>

namespace QuarnCADExport {

namespace {

constexpr double kUnitsPerInch = 72000.0;
// Curves leave their flattened lines by at most a hundredth of a millimetre.
constexpr double kTolerance = 72000.0 / 2540.0;

// Codes below 0x80 stay one byte, those below 0x800 take two and the rest three: 0xE9 becomes C3
// A9.
std::string Utf8(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned c = static_cast<unsigned>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// What one layer draws, as polylines of the writer on that layer.
class CCaptureRC : public QuarnGDI::CVectorRC
{
public:
    CCaptureRC(CDxfWriter& writer, const CSize& page) : CVectorRC(CRect(CPoint(0, 0), page)), m_writer(writer), m_page(page) {}

    void SetLayer(const std::string& layer) { m_layer = layer; }

protected:
    void Curve(const Q2DCurve& curve) override
    {
        Q2DArrayPoint points;
        curve.ExpandAdaptive(points, kTolerance);
        Add(points, curve.IsClosed() != FALSE);
    }
    void Polygon(const Q2DArrayPoint& points) override { Add(points, true); }
    void PolyLine(const Q2DArrayPoint& points) override { Add(points, false); }

private:
    // Document y grows downwards, so it is taken from the page height: on a page 792000 units
    // high, y = 72000 becomes (792000 - 72000) / 72000 = 10 inches. Closed outlines of two points
    // keep both, even when they are equal.
    void Add(const Q2DArrayPoint& points, bool closed)
    {
        std::vector<DxfPoint> out;
        out.reserve(static_cast<size_t>(points.GetSize()));
        for (INT_PTR i = 0; i < points.GetSize(); ++i)
            out.push_back({ points[i].x / kUnitsPerInch, (m_page.cy - points[i].y) / kUnitsPerInch });
        // A closing point that repeats the first is the closed flag's.
        if (closed && out.size() > 2 && out.front().x == out.back().x && out.front().y == out.back().y)
            out.pop_back();
        m_writer.AddPolyline(m_layer, out, closed);
    }

    CDxfWriter& m_writer;
    CSize m_page;
    std::string m_layer;
};

} // namespace

// False means no page or a layer that failed to render; the writer then still holds the layers
// collected up to that point.
bool CCADExporter::Collect(IExportInfo& info, CDxfWriter& writer)
{
    if (info.GetPageCount() < 1)
        return false;
    const CSize page = info.GetPageSize(0);
    CCaptureRC capture(writer, page);
    QuarnGDI::CRenderContextStack stack(&capture);
    for (int i = 0; i < info.GetLayerCount(); ++i) {
        const std::string name = Utf8(info.GetLayerName(i));
        writer.AddLayer(name, CDxfWriter::NearestColourIndex(static_cast<unsigned long>(info.GetLayerColour(i))),
                        info.IsLayerVisible(i), info.IsLayerLocked(i));
        // Must come before RenderLayer: polylines are added during rendering and take whatever
        // name is set at that moment.
        capture.SetLayer(name);
        if (!info.RenderLayer(&stack, 0, i))
            return false;
    }
    return true;
}

bool CCADExporter::Save(IExportInfo* pInfo)
{
    if (pInfo == nullptr)
        return false;
    if (m_format != FORMAT_DXF) {
        AfxMessageBox(L"DWG files cannot be written yet: export as DXF, which CAD programs read as well.",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CDxfWriter writer(1);
    CString message;
    // Both failures fall through to the one message box at the end, while success returns before
    // it.
    if (!Collect(*pInfo, writer)) {
        message.Format(L"Nothing to export to \"%s\".", pInfo->GetPathName().GetString());
    } else if (!writer.Save(std::wstring(pInfo->GetPathName().GetString()))) {
        message.Format(L"Unable to write \"%s\".", pInfo->GetPathName().GetString());
    } else {
        return true;
    }
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace QuarnCADExport
