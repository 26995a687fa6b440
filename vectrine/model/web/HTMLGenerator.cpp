#include "model/web/HTMLGenerator.h"

#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"

#include <algorithm>
#include <cstdlib>

CHTMLGenerator::CHTMLGenerator() = default;
CHTMLGenerator::~CHTMLGenerator() = default;

void CHTMLGenerator::Reset()
{
    m_slices.clear();
    m_maps.clear();
    m_xs.clear();
    m_ys.clear();
}

void CHTMLGenerator::AddImageMap(CImageMapDo* pMap)
{
    if (pMap != nullptr && std::none_of(m_maps.begin(), m_maps.end(), [&](const auto& p) { return p.Get() == pMap; }))
        m_maps.emplace_back(pMap);
}

void CHTMLGenerator::AddSlice(CSpread* pSpread, CImageSliceDo* pSlice)
{
    if (pSlice == nullptr)
        return;
    for (const Slice& slice : m_slices)
        if (slice.pSlice.Get() == pSlice)
            return;
    m_slices.push_back(Slice { pSpread, pSlice });
}

void CHTMLGenerator::RemoveSlice(CSpread*, CImageSliceDo* pSlice)
{
    std::erase_if(m_slices, [&](const Slice& slice) { return slice.pSlice.Get() == pSlice; });
}

void CHTMLGenerator::BuildLayout(int width, int height)
{
    const int left = m_bounds.left, top = m_bounds.top;
    const int right = left + std::max(width, 0), bottom = top + std::max(height, 0);
    m_xs = { left, right };
    m_ys = { top, bottom };
    for (const Slice& slice : m_slices) {
        const CRect box = slice.pSlice->GetBoundsRect(0);
        // Edges outside the area cut nothing.
        for (int x : { box.left, box.right })
            if (x > left && x < right)
                m_xs.push_back(x);
        for (int y : { box.top, box.bottom })
            if (y > top && y < bottom)
                m_ys.push_back(y);
    }
    for (std::vector<int>* pLines : { &m_xs, &m_ys }) {
        std::sort(pLines->begin(), pLines->end());
        pLines->erase(std::unique(pLines->begin(), pLines->end()), pLines->end());
    }
}

int CHTMLGenerator::GetCellCount() const
{
    if (m_xs.size() < 2 || m_ys.size() < 2)
        return 0;
    return static_cast<int>((m_xs.size() - 1) * (m_ys.size() - 1));
}

CRect CHTMLGenerator::GetCellRect(int index) const
{
    if (index < 0 || index >= GetCellCount())
        return CRect(0, 0, 0, 0);
    const int columns = static_cast<int>(m_xs.size()) - 1;
    const int row = index / columns, column = index % columns;
    return CRect(m_xs[column], m_ys[row], m_xs[column + 1], m_ys[row + 1]);
}

bool CHTMLGenerator::Nearest(const std::vector<int>& lines, int value, int tolerance, int& line)
{
    bool found = false;
    long long best = 0;
    for (int candidate : lines) {
        const long long distance = std::llabs(static_cast<long long>(candidate) - value);
        if (distance <= tolerance && (!found || distance < best)) {
            found = true;
            best = distance;
            line = candidate;
        }
    }
    return found;
}

int CHTMLGenerator::SnapCoordinate(int& coordinate, bool vertical, int tolerance) const
{
    int line = 0;
    if (!Nearest(vertical ? m_xs : m_ys, coordinate, tolerance, line))
        return -1;
    coordinate = line;
    return line;
}

bool CHTMLGenerator::EdgeShift(const std::vector<int>& lines, int a, int b, int tolerance, int& shift)
{
    int lineA = 0, lineB = 0;
    const bool hasA = Nearest(lines, a, tolerance, lineA);
    const bool hasB = Nearest(lines, b, tolerance, lineB);
    if (!hasA && !hasB)
        return false;
    if (hasA && (!hasB || std::abs(lineA - a) <= std::abs(lineB - b)))
        shift = lineA - a;
    else
        shift = lineB - b;
    return true;
}

bool CHTMLGenerator::SnapRect(CRect& rect, int horizontalTolerance, int verticalTolerance) const
{
    int dx = 0, dy = 0;
    const bool moveX = EdgeShift(m_xs, rect.left, rect.right, horizontalTolerance, dx);
    const bool moveY = EdgeShift(m_ys, rect.top, rect.bottom, verticalTolerance, dy);
    rect.OffsetRect(dx, dy);
    return moveX || moveY;
}
