/*
 * Draws a gradient mesh into a bitmap as small quads, and stores, copies and compares the settings
 * that steer this. Draw works out the matrix to device space and the clip rectangle in mesh space;
 * ScanAdaptive then picks the parameters at which patch rows and columns are cut and drops patches
 * outside the clip. For the patches left, ReadSamples collects junction values and ScanPatch turns
 * the cuts into quads with interpolated channels. Draw must set m_clipRect, m_scale, m_flatness
 * and the two limits before ScanAdaptive runs, since the later steps read them.
 */
#include "model/mesh/ScanMesh.h"

#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/MeshPatch.h"

#include <Kernel/BaseBitmap.h>
#include <Q2DDblQuad.h>
#include <Q2DLtBase.h>
#include <Raster/ScanQuad.h>
#include <afxarchive.h>

#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_DYNAMIC(CScanMesh, CMesh)

namespace {

// Device tolerance in pixels by quality 0..10.
constexpr int kFlatnessTable[11] = { 80, 60, 50, 40, 30, 20, 10, 6, 4, 2, 1 };
// 4096 pieces an edge: flat to a pixel for any mesh a tile shows up to
// several thousand times enlarged.
constexpr int kMaxFlattenDepth = 12;
// No interval is cut into more parts than this by a value or length limit,
// and no list grows past the second bound.
constexpr int kMaxCuts = 1024;
constexpr size_t kMaxListLength = 1 << 16;

// Keeps the range t0..t1 that is still inside: a negative p enters at a side, a positive one
// leaves. From x = -1 to 1 with left = 0, p is -2 and q is -1, so t0 becomes 0.5. Touching the
// border counts.
bool SegmentMeetsRect(Q2DDblPoint a, Q2DDblPoint b, const Q2DDblRect& r)
{
    // Liang-Barsky clipping of the segment against the rectangle.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Merges two ascending lists in one pass; i never goes back, so local has to be sorted. Values
// closer than 0.0001 to an entry are dropped. Merging 0, 0.25, 0.5, 1 into 0, 0.5, 1 inserts only
// 0.25.
void MergeInto(std::vector<double>& list, const std::vector<double>& local)
{
    if (list.empty())
        list = { 0.0, 1.0 };
    size_t i = 0;
    for (double value : local) {
        for (;;) {
            if (i >= list.size()) {
                list.push_back(value);
                ++i;
                break;
            }
            if (std::fabs(value - list[i]) < 0.0001)
                break;
            if (value < list[i]) {
                list.insert(list.begin() + i, value);
                ++i;
                break;
            }
            ++i;
        }
    }
}

// Cuts each interval that the measure finds too long into n equal parts.
template <typename Parts>
void CutIntervals(std::vector<double>& list, Parts parts)
{
    // list must not be empty. The parts callback gets indexes into the old list, which stays
    // unchanged until the swap.
    std::vector<double> out { list.front() };
    for (size_t i = 1; i < list.size(); ++i) {
        const double a = list[i - 1], b = list[i];
        const int n = out.size() < kMaxListLength ? std::min(parts(i - 1, a, b), kMaxCuts) : 1;
        for (int k = 1; k < n; ++k)
            out.push_back(a + (b - a) * k / n);
        out.push_back(b);
    }
    list.swap(out);
}

Q2DDblPoint ToDevice(const Q2DMatrix3x3& m, const Q2DDblPoint& p)
{
    return m.Map(p);
}

// Weights of the samples at offsets -1 to 2 for a position t between the middle two. They sum to
// 1, and at t = 0 or 1 one middle sample has all the weight. At t = 0.5 they are 0.0625, 0.4375,
// 0.4375, 0.0625.
double CubicWeight(int offset, double t)
{
    switch (offset) {
    case -1: return 0.5 * t * t * t - t * t + 0.5 * t;
    case 0: return 2.5 * t * t * t - 3.5 * t * t + 1;
    case 1: return -2.5 * t * t * t + 4 * t * t - 0.5 * t;
    default: return -0.5 * t * t * t + 0.5 * t * t;
    }
}

} // namespace

// Channel values around one patch. Bilinear interpolation uses corners, the two bicubic modes use
// grid, whose entries 5, 6, 9 and 10 are the same four corners.
struct CScanMesh::Samples
{
    int count { 0 };
    double corners[MaxChannels][4] {};  // top-left, top-right, bottom-left, bottom-right
    double grid[MaxChannels][16] {};    // rows north to south, columns west to east
};

// The loading half has to read the fields in the order and widths of the storing half, with the
// base class data between the leading DWORD and the settings.
void CScanMesh::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(12);
        CMesh::Serialize(ar);
        ar << DWORD(m_quality) << WORD(m_interpolation) << WORD(m_edgeMode);
        return;
    }
    DWORD ignored = 0, quality = 0;
    WORD interpolation = 0, edgeMode = 0;
    ar >> ignored;
    CMesh::Serialize(ar);
    ar >> quality >> interpolation >> edgeMode;
    m_quality = LONG(quality);
    m_interpolation = interpolation;
    m_edgeMode = EdgeMirror;
}

// Chooses by the run-time type: from a mesh that is no CScanMesh only the base part is copied, and
// the scan settings here stay as they are.
void CScanMesh::CopyFrom(const CMesh& other)
{
    if (const CScanMesh* scan = dynamic_cast<const CScanMesh*>(&other))
        CopyFrom(*scan);
    else
        CMesh::CopyFrom(other);
}

void CScanMesh::CopyFrom(const CScanMesh& other)
{
    CMesh::CopyFrom(static_cast<const CMesh&>(other));
    m_interpolation = other.m_interpolation;
    m_edgeMode = other.m_edgeMode;
    m_quality = other.m_quality;
}

bool CScanMesh::IsEqual(const CScanMesh& other) const
{
    if (m_interpolation != other.m_interpolation || m_edgeMode != other.m_edgeMode || m_quality != other.m_quality)
        return false;
    CMesh_IteratorAll mine(m_net), theirs(other.m_net);
    mine.GotoFirst();
    theirs.GotoFirst();
    const int channels = std::min(GetSamplesDimension(), MaxChannels);
    for (; mine.GetCurrent() && theirs.GetCurrent(); mine.GotoNext(), theirs.GotoNext()) {
        const CMesh_Node* a = mine.GetCurrent();
        const CMesh_Node* b = theirs.GetCurrent();
        if (!(*a == *b))
            return false;
        if (a->IsJunction())
            for (int c = 0; c < channels; ++c)
                if (GetJunctionValue(a, c) != other.GetJunctionValue(b, c))
                    return false;
    }
    return !mine.GetCurrent() && !theirs.GetCurrent();
}

CScanQuad* CScanMesh::CreateScanQuad(Kernel::CBaseBitmap* bitmap)
{
    CScanQuad* scanner = new CScanQuad(bitmap);
    scanner->m_options = 55;
    return scanner;
}

bool CScanMesh::SetupAffineMatrix(Q2DMatrix3x3& matrix, const CRect& rect, const Q2DLtBase* transform) const
{
    // A stored rectangle can span more than the int range.
    const double width = double(rect.right) - rect.left;
    const double height = double(rect.bottom) - rect.top;
    if (width <= 1 || height <= 1)
        return false;
    // Maps the unit square onto rect: for left 10, top 20, width 100 and height 50 the point (0.5,
    // 0.5) goes to (60, 45). The transform, if given, is applied after this.
    matrix = Q2DMatrix3x3(width, 0, rect.left, 0, height, rect.top);
    if (transform)
        matrix = transform->GetMatrix() * matrix;
    return true;
}

void CScanMesh::Draw(Kernel::CBaseBitmap* bitmap, const CRect& rect, const Q2DLtBase* transform)
{
    // Every refusal in this method comes before Clear, so a call that stops early leaves the
    // bitmap as it was.
    Q2DMatrix3x3 matrix;
    if (!bitmap || !SetupAffineMatrix(matrix, rect, transform))
        return;
    if (matrix(0, 0) < 1 || matrix(1, 1) < 1)
        return;
    Q2DMatrix3x3 inverse = matrix;
    if (!inverse.Invert(1e-10))
        return;
    // The clip goes back to mesh space, where the curves are, so they can be tested without being
    // mapped. Under a rotation the bounding box is larger than the clip itself.
    Q2DDblQuad clip { Q2DDblRect(bitmap->GetClipRect()) };
    clip.Transform(inverse);
    m_clipRect = clip.GetBBox();

    m_scale = (std::fabs(matrix(0, 0)) + std::fabs(matrix(1, 1))) / 2;
    m_flatness = kFlatnessTable[std::clamp<LONG>(m_quality, 0, 10)];
    m_maxSegmentLength = GetMaxSegmentLength();
    m_maxParametricDiff = GetMaxParametricDiff();

    bitmap->Clear(GetClearValue());
    ScanAdaptive(bitmap, matrix);
}

// Halves the curve until each piece is flat enough on the device or the depth limit is reached.
// Adding the midpoint between the calls for the two halves gives the ascending order that
// MergeInto needs. Returns whether the chord of some final piece meets the clip.
bool CScanMesh::FlattenSplits(const CMesh_Curve& curve, std::vector<double>& list) const
{
    bool meetsClip = false;
    auto flatten = [&](auto& self, const CMesh_Curve& piece, double a, double b, int depth) -> void {
        // Rounded to whole pixels: a flatness of 0.004 at scale 600 is 2.4, so 2, which splits at
        // a limit of 1 but not at 2.
        const double deviation = std::floor(piece.GetFlatness() * m_scale + 0.5);
        if (depth < kMaxFlattenDepth && std::isfinite(deviation) && deviation > m_flatness) {
            CMesh_Curve first, second;
            piece.Split(0.5, first, second);
            const double m = (a + b) / 2;
            self(self, first, a, m, depth + 1);
            list.push_back(m);
            self(self, second, m, b, depth + 1);
        } else if (!meetsClip && SegmentMeetsRect(piece.First(), piece.Last(), m_clipRect)) {
            meetsClip = true;
        }
    };
    list.assign(1, 0.0);
    flatten(flatten, curve, 0.0, 1.0, 0);
    list.push_back(1.0);
    return meetsClip;
}

void CScanMesh::ScanAdaptive(Kernel::CBaseBitmap* bitmap, const Q2DMatrix3x3& matrix)
{
    const int rows = m_net.GetPatchRows(), columns = m_net.GetPatchColumns();
    if (rows < 1 || columns < 1)
        return;
    // The junction grid, row by row.
    std::vector<std::vector<CMesh_Node*>> grid;
    for (CMesh_Node* start = m_net.GetFirst(); start; start = start->NextJunction(MESH_SOUTH)) {
        grid.emplace_back();
        for (CMesh_Node* node = start; node; node = node->NextJunction(MESH_EAST))
            grid.back().push_back(node);
        // Each row must have the expected length, since the grid is indexed without checks from
        // here on.
        if (grid.back().size() != size_t(columns + 1))
            return;
    }
    if (grid.size() != size_t(rows + 1))
        return;

    std::vector<std::vector<double>> us(columns), vs(rows);
    // Whether each edge meets the clip. Two rows of three patches have 3 * 3 horizontal and 2 * 4
    // vertical edges.
    std::vector<BYTE> horizontal(size_t(rows + 1) * columns), vertical(size_t(rows) * (columns + 1));
    // One list per patch column (u) and per patch row (v), shared by every
    // patch along it.
    auto buildList = [&](std::vector<double>& list, int count, auto junctionAt, int direction, auto flagAt) {
        // Sharing a list makes neighbouring patches cut their common edge at the same parameters,
        // so no cracks open between them.
        std::vector<CMesh_Curve> edges(count);
        double largestDiff = 0;
        for (int k = 0; k < count; ++k) {
            CMesh_Node* junction = junctionAt(k);
            edges[k].Build(junction, direction);
            std::vector<double> local;
            flagAt(k) = FlattenSplits(edges[k], local) ? 1 : 0;
            MergeInto(list, local);
            if (m_maxParametricDiff > 0)
                largestDiff = std::max(largestDiff, GetParametricDiff(junction, junction->NextJunction(direction)));
        }
        if (m_maxParametricDiff > 0 && std::fabs(largestDiff) >= 1e-20) {
            // The parameter length over which the steepest edge changes by the limit, taking the
            // change as even. A difference of 100 and a limit of 30 give 0.3; an interval of 0.5
            // is then 1.67 steps, and adding 0.4999 before rounding makes that 2 parts.
            const double step = m_maxParametricDiff / largestDiff;
            CutIntervals(list, [&](size_t, double a, double b) {
                return b - a > step ? int(std::lround((b - a) / step + 0.4999)) : 1;
            });
        }
        if (m_maxSegmentLength > 0) {
            // Measured after the cuts by value, as these changed the list. Each interval takes the
            // longest chord among all the edges that share it.
            std::vector<double> lengths(list.size() - 1, 0.0);
            for (const CMesh_Curve& edge : edges)
                for (size_t i = 0; i + 1 < list.size(); ++i) {
                    const Q2DDblPoint a = ToDevice(matrix, edge.Evaluate(list[i]));
                    const Q2DDblPoint b = ToDevice(matrix, edge.Evaluate(list[i + 1]));
                    lengths[i] = std::max(lengths[i], a.Distance(b));
                }
            CutIntervals(list, [&](size_t i, double, double) {
                // Rounds up: 25 pixels with a limit of 10 gives 2.5, then 3 parts, while exactly
                // 20 stays at 2.
                const long n = std::lround(lengths[i] / m_maxSegmentLength + 0.499999);
                return lengths[i] > m_maxSegmentLength && n > 1 ? int(std::min<long>(n, kMaxCuts)) : 1;
            });
        }
    };
    size_t longest = 0;
    for (int c = 0; c < columns; ++c) {
        buildList(us[c], rows + 1, [&](int r) { return grid[r][c]; }, MESH_EAST,
                  [&](int r) -> BYTE& { return horizontal[size_t(r) * columns + c]; });
        longest = std::max(longest, us[c].size());
    }
    for (int r = 0; r < rows; ++r)
        buildList(vs[r], columns + 1, [&](int c) { return grid[r][c]; }, MESH_SOUTH,
                  [&](int c) -> BYTE& { return vertical[size_t(r) * (columns + 1) + c]; });

    std::unique_ptr<CScanQuad> scanner(CreateScanQuad(bitmap));
    if (!scanner)
        return;
    // Reused for every patch, so it has room for the longest u list.
    std::vector<CPolyScan_Vertex> ring(longest);
    // The pixel tolerance in mesh units; the larger scale gives the stricter value. Flatness 1 at
    // scales 300 and 200 gives 1.5 / 300 = 0.005. Draw has refused scales below 1, so the divisor
    // is not zero.
    const double centreTolerance = (m_flatness + 0.5) / std::max(std::fabs(matrix(0, 0)), std::fabs(matrix(1, 1)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CMesh_Node* junction = grid[r][c];
            CMesh_Patch patch;
            if (!patch.Build(junction, MESH_EAST))
                continue;
            const bool anyEdge = horizontal[size_t(r) * columns + c] || horizontal[size_t(r + 1) * columns + c] ||
                                 vertical[size_t(r) * (columns + 1) + c] || vertical[size_t(r) * (columns + 1) + c + 1];
            bool last = false;
            if (!anyEdge) {
                // Wholly outside the clip, or covering all of it.
                double u = 0, v = 0;
                // With no edge meeting the clip, one point decides for all of it: its centre is
                // either in the patch or not. The u and v found are not needed.
                if (!patch.FindParameters(m_clipRect.CenterPoint(), centreTolerance, u, v))
                    continue;
                last = true;
            }
            OnStartPatch(junction, MESH_EAST, matrix);
            Samples samples;
            ReadSamples(junction, samples);
            ScanPatch(*scanner, patch, samples, matrix, us[c], vs[r], ring);
            if (last)
                return;
        }
}

void CScanMesh::ReadSamples(CMesh_Node* topLeft, Samples& samples) const
{
    samples.count = std::clamp(GetSamplesDimension(), 0, int(MaxChannels));
    CMesh_Node* topRight = topLeft->NextJunction(MESH_EAST);
    CMesh_Node* bottomLeft = topLeft->NextJunction(MESH_SOUTH);
    CMesh_Node* bottomRight = bottomLeft ? bottomLeft->NextJunction(MESH_EAST) : nullptr;
    auto next = [](CMesh_Node* node, int direction) { return node ? node->NextJunction(direction) : nullptr; };
    // The 4 x 4 neighbourhood, rows north to south.
    CMesh_Node* above[2] = { next(topLeft, MESH_NORTH), next(topRight, MESH_NORTH) };
    CMesh_Node* below[2] = { next(bottomLeft, MESH_SOUTH), next(bottomRight, MESH_SOUTH) };
    CMesh_Node* nodes[16] = {
        next(above[0], MESH_WEST), above[0], above[1], next(above[1], MESH_EAST),
        next(topLeft, MESH_WEST), topLeft, topRight, next(topRight, MESH_EAST),
        next(bottomLeft, MESH_WEST), bottomLeft, bottomRight, next(bottomRight, MESH_EAST),
        next(below[0], MESH_WEST), below[0], below[1], next(below[1], MESH_EAST),
    };
    for (int ch = 0; ch < samples.count; ++ch) {
        // -1.0 marks a missing sample, and the filling below tests for exactly that number, so
        // real values must stay clear of it.
        auto value = [&](CMesh_Node* node) { return node ? GetJunctionValue(node, ch) : -1.0; };
        double* s = samples.grid[ch];
        samples.corners[ch][0] = value(topLeft);
        samples.corners[ch][1] = value(topRight);
        samples.corners[ch][2] = value(bottomLeft);
        samples.corners[ch][3] = value(bottomRight);
        if (m_interpolation == Bilinear)
            continue;
        for (int i = 0; i < 16; ++i)
            s[i] = -1.0;
        for (int i : { 5, 6, 9, 10 })
            s[i] = value(nodes[i]);
        // Bicubic reads the real neighbours; BicubicCorners leaves the outer ring marked missing,
        // so all of it comes from the edge mode.
        if (m_interpolation == Bicubic)
            for (int i = 0; i < 16; ++i)
                s[i] = value(nodes[i]);
        // Missing samples line by line: rows 1 and 2, columns 1 and 2, then rows 0 and 3.
        static constexpr int lines[6][4] = {
            { 4, 5, 6, 7 }, { 8, 9, 10, 11 }, { 1, 5, 9, 13 }, { 2, 6, 10, 14 }, { 0, 1, 2, 3 }, { 12, 13, 14, 15 },
        };
        // The order matters: the first four lines rest on the patch's own corners, while rows 0
        // and 3 take as q1 and q2 values that the columns may just have filled in.
        for (const auto& line : lines) {
            double& q0 = s[line[0]];
            double& q3 = s[line[3]];
            const double q1 = s[line[1]], q2 = s[line[2]];
            const bool missing0 = q0 == -1.0, missing3 = q3 == -1.0;
            if (!missing0 && !missing3)
                continue;
            double f0 = q0, f3 = q3;
            // With q1 = 10 and q2 = 14 the ends become 10 and 14 for clamp, 6 and 18 for linear,
            // 14 and 10 for mirror, 12 and 12 for mean. Quadratic with q3 = 20 gives f0 = 30 - 42
            // + 20 = 8.
            switch (m_edgeMode) {
            case EdgeClamp: f0 = q1, f3 = q2; break;
            case EdgeLinear: f0 = 2 * q1 - q2, f3 = 2 * q2 - q1; break;
            case EdgeQuadratic:
                // The parabola through the three known samples, one step beyond.
                f0 = missing3 ? 2 * q1 - q2 : 3 * q1 - 3 * q2 + q3;
                f3 = missing0 ? 2 * q2 - q1 : q0 - 3 * q1 + 3 * q2;
                break;
            case EdgeMirror: f0 = q2, f3 = q1; break;
            case EdgeZero: f0 = 0, f3 = 0; break;
            case EdgeMean: f0 = f3 = (q1 + q2) / 2; break;
            default: break;
            }
            if (missing0)
                q0 = f0;
            if (missing3)
                q3 = f3;
        }
    }
}

bool CScanMesh::ChannelValues(const Samples& samples, double u, double v, double* values) const
{
    for (int ch = 0; ch < 4; ++ch)
        values[ch] = 0;
    if (m_interpolation == Bilinear) {
        for (int ch = 0; ch < samples.count; ++ch) {
            const double* q = samples.corners[ch];
            // Each corner value is met exactly at its own corner; with 0, 10, 20 and 40 the middle
            // gives 0 + 5 + 10 + 2.5 = 17.5.
            values[ch] = q[0] + u * (q[1] - q[0]) + v * (q[2] - q[0]) + u * v * (q[0] - q[1] - q[2] + q[3]);
        }
        return true;
    }
    if (m_interpolation != Bicubic && m_interpolation != BicubicCorners)
        return false;
    double wu[4], wv[4];
    for (int k = 0; k < 4; ++k) {
        wu[k] = CubicWeight(k - 1, u);
        wv[k] = CubicWeight(k - 1, v);
    }
    for (int ch = 0; ch < samples.count; ++ch) {
        double sum = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                sum += wv[r] * wu[c] * samples.grid[ch][r * 4 + c];
        values[ch] = sum;
    }
    return true;
}

void CScanMesh::ScanPatch(CScanQuad& scanner, const CMesh_Patch& patch, const Samples& samples,
                          const Q2DMatrix3x3& matrix, const std::vector<double>& us, const std::vector<double>& vs,
                          std::vector<CPolyScan_Vertex>& ring) const
{
    if (us.size() < 2 || vs.size() < 2 || ring.size() < us.size())
        return;
    auto vertexAt = [&](double u, double v) {
        CPolyScan_Vertex vertex;
        const Q2DDblPoint p = ToDevice(matrix, patch.Evaluate(u, v));
        vertex.x = p.x, vertex.y = p.y, vertex.u = u, vertex.v = v;
        return vertex;
    };
    for (size_t i = 0; i < us.size(); ++i)
        ring[i] = vertexAt(us[i], vs[0]);
    for (size_t k = 1; k < vs.size(); ++k) {
        // ring holds the previous row while the new one overwrites it, so old corners are saved
        // before their slot is reused. Each point is thus evaluated once per patch.
        CPolyScan_Vertex oldLeft = ring[0];
        ring[0] = vertexAt(us[0], vs[k]);
        for (size_t i = 1; i < us.size(); ++i) {
            const CPolyScan_Vertex oldRight = ring[i];
            ring[i] = vertexAt(us[i], vs[k]);
            // Neighbouring cells share an edge, so the turning sense alternates.
            const CPolyScan_Vertex* corners[4] = { &oldLeft, &oldRight, &ring[i], &ring[i - 1] };
            // Odd i goes old left, old right, new right, new left; even i starts at the same
            // corner and takes the others in reverse: 0, 3, 2, 1.
            for (int n = 0; n < 4; ++n)
                scanner.m_vertices[n] = *corners[(i % 2 == 1) ? n : (3 - n + 1) % 4];
            scanner.m_count = 4;
            // Has to come before the visibility test, whose continue would otherwise leave the
            // next cell with a stale corner.
            oldLeft = oldRight;
            if (!scanner.IsVisible())
                continue;
            // ChannelValues fails for an interpolation mode it does not know, and the quad is then
            // left undrawn.
            bool interpolated = true;
            for (int n = 0; n < 4 && interpolated; ++n)
                interpolated = ChannelValues(samples, scanner.m_vertices[n].u, scanner.m_vertices[n].v,
                                             scanner.m_vertices[n].channel);
            if (interpolated)
                scanner.PolyScan();
        }
    }
}
