/*
 * Keeps a grid of coloured points and the two fills built on it. CMeshNet owns its nodes' colours,
 * so copying a net clones them, and white stands in where no colour is given. Both fills pass
 * transforms, colour visits and archiving on to their net. CFillBitmapMesh also holds a box that
 * moves along with the net and is the source when the net is stretched to a new rectangle.
 * CFillDiscreteMesh has no box and stretches from the net's own bounds instead.
 */
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/fills/FillBitmapMesh.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/MeshNet.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <Q2DLtGeneral.h>
#include "GDIInternal.h"

namespace QuarnGDI {

using namespace Detail;

CMeshNet::CMeshNet() = default;
CMeshNet::~CMeshNet() = default;

CMeshNet::CMeshNet(const CMeshNet &other)
{
    *this = other;
}

CMeshNet &CMeshNet::operator=(const CMeshNet &other)
{
    if (this == &other) return *this;
    // The clones are gathered aside first, so if one throws, this net still has its old nodes and
    // the dimensions that go with them.
    std::vector<Node> nodes(other.m_nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].pos = other.m_nodes[i].pos;
        nodes[i].colour.reset(other.m_nodes[i].colour->Clone());
    }
    m_nodes = std::move(nodes);
    m_across = other.m_across;
    m_down = other.m_down;
    return *this;
}

void CMeshNet::Create(const CRect &box, int across, int down)
{
    // At least two nodes a side keeps the divisors across - 1 and down - 1 above zero; the upper
    // limit is the one Serialize accepts on loading.
    across = ClampInt(across, 2, 64);
    down = ClampInt(down, 2, 64);
    m_across = across;
    m_down = down;
    m_nodes.clear();
    m_nodes.resize(size_t(across) * down);
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            // Nodes run row by row: with across = 4, column 1 of row 2 is node 9.
            Node &n = m_nodes[size_t(j) * across + i];
            // The first and last nodes fall on the box edges: a width of 300 with across = 4 puts
            // columns 0, 100, 200 and 300 from the left.
            n.pos = Q2DDblPoint(box.left + double(box.Width()) * i / (across - 1),
                                box.top + double(box.Height()) * j / (down - 1));
            n.colour.reset(new CRGBColour(0xFFFFFF));
        }
}

void CMeshNet::RemoveAll()
{
    m_nodes.clear();
    m_across = m_down = 0;
}

void CMeshNet::SetNodeColour(int i, const CColour *pColour)
{
    // An index outside the net is ignored without any error.
    if (i < 0 || i >= GetNodeCount()) return;
    m_nodes[size_t(i)].colour.reset(pColour ? pColour->Clone() : new CRGBColour(0xFFFFFF));
}

void CMeshNet::GetBounds(double &left, double &top, double &right, double &bottom) const
{
    left = top = right = bottom = 0;
    bool first = true;
    for (const Node &n : m_nodes) {
        // Seeding from the first node keeps the initial zeros out of the result; otherwise a net
        // lying wholly at positive coordinates would seem to reach back to the origin. An empty
        // net keeps the zeros.
        if (first) {
            left = right = n.pos.x;
            top = bottom = n.pos.y;
            first = false;
            continue;
        }
        left = std::min(left, n.pos.x);
        right = std::max(right, n.pos.x);
        top = std::min(top, n.pos.y);
        bottom = std::max(bottom, n.pos.y);
    }
}

void CMeshNet::Transform(const Q2DLtBase &t)
{
    const Q2DLtGeneral g(t);
    for (Node &n : m_nodes) {
        Q2DDblPoint p = n.pos;
        g.ApplyTo(p);
        // A node whose image is not finite stays where it was while the others move, so no NaN or
        // infinity gets into the bounds.
        if (std::isfinite(p.x) && std::isfinite(p.y)) n.pos = p;
    }
}

void CMeshNet::Accept(CColourVisitor &visitor)
{
    for (Node &n : m_nodes) n.colour->Accept(visitor);
}

bool CMeshNet::operator==(const CMeshNet &other) const
{
    // The sizes are compared first because the loop below uses one index for both nets.
    if (m_across != other.m_across || m_down != other.m_down || m_nodes.size() != other.m_nodes.size()) return false;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].pos != other.m_nodes[i].pos || *m_nodes[i].colour != *other.m_nodes[i].colour) return false;
    return true;
}

UINT CMeshNet::GetHash() const
{
    CHash h;
    h.Add(m_across).Add(m_down);
    for (const Node &n : m_nodes) h.Add(n.pos.x).Add(n.pos.y).Add(n.colour->GetHash());
    return h.Get();
}

void CMeshNet::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        // The node count is not stored; loading works it out as across times down.
        ar << m_across << m_down;
        for (Node &n : m_nodes) ar << n.pos.x << n.pos.y << static_cast<const CObject *>(n.colour.get());
        return;
    }
    int across = 0, down = 0;
    ar >> across >> down;
    const bool empty = across == 0 && down == 0;
    // Checked before the archive's numbers size the vector. A cleared net, 0 by 0, passes, while 0
    // by 5 is refused.
    if (!empty && (across < 2 || down < 2 || across > 64 || down > 64))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<Node> nodes(size_t(across) * down);
    for (Node &n : nodes) {
        ar >> n.pos.x >> n.pos.y;
        if (!std::isfinite(n.pos.x) || !std::isfinite(n.pos.y)) n.pos = Q2DDblPoint();
        CColour *colour = nullptr;
        ar >> colour;
        n.colour.reset(colour ? AdoptLoaded(colour) : new CRGBColour(0xFFFFFF));
    }
    // The members change only after the last node has been read, so an exception part way leaves
    // the old net in place.
    m_nodes = std::move(nodes);
    m_across = across;
    m_down = down;
}

// ---- CFillBitmapMesh --------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillBitmapMesh, CFill)

CFillBitmapMesh::CFillBitmapMesh() : m_box(GetDefaultControlRect()) {}
CFillBitmapMesh::CFillBitmapMesh(const CFillBitmapMesh &other) : CFill(other), m_box(other.m_box), m_net(other.m_net) {}
CFillBitmapMesh::~CFillBitmapMesh() = default;

bool CFillBitmapMesh::operator==(const CFill &other) const
{
    const auto &o = static_cast<const CFillBitmapMesh &>(other);
    // The fields behind the cast are read only once the base comparison has succeeded, since &&
    // stops at the first false.
    return CFill::operator==(other) && m_box == o.m_box && m_net == o.m_net;
}

UINT CFillBitmapMesh::GetHash() const
{
    return CHash()
        .Add(CFill::GetHash())
        .Add(int(m_box.left))
        .Add(int(m_box.top))
        .Add(int(m_box.right))
        .Add(int(m_box.bottom))
        .Add(m_net.GetHash())
        .Get();
}

namespace {

// The net stretched from one box into another.
void FitNet(CMeshNet &net, const CRect &from, const CRect &to)
{
    // A source box without width or height gives no scale to stretch by, so the net keeps its
    // place.
    if (from.Width() == 0 || from.Height() == 0) return;
    net.Transform(Q2DLtGeneral(static_cast<const RECT &>(to), static_cast<const RECT &>(from)));
}

// The box in whole units around the net, rounded outward so that no node falls outside: 10.2 to
// 99.5 becomes 10 to 100.
CRect NetBox(const CMeshNet &net)
{
    double l, t, r, b;
    net.GetBounds(l, t, r, b);
    return CRect(LONG(std::floor(l)), LONG(std::floor(t)), LONG(std::ceil(r)), LONG(std::ceil(b)));
}

}  // namespace

void CFillBitmapMesh::SetDefaultControls(const CRect &rect)
{
    // Must run before m_box is overwritten, as the old box is the source of the stretch.
    FitNet(m_net, m_box, rect);
    m_box = rect;
}

void CFillBitmapMesh::Transform(const Q2DLtBase &t)
{
    m_net.Transform(t);
    CRect box = m_box;
    t.ApplyToMaxRect(box);
    m_box = box;
}

void CFillBitmapMesh::Accept(CColourVisitor &visitor)
{
    m_net.Accept(visitor);
}

void CFillBitmapMesh::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
    if (ar.IsStoring())
        ar << static_cast<const RECT &>(m_box);
    else
        ar >> static_cast<RECT &>(m_box);
    m_net.Serialize(ar);
}

// ---- CFillDiscreteMesh ------------------------------------------------------

QGDI_IMPLEMENT_SERIAL(CFillDiscreteMesh, CFill)

CFillDiscreteMesh::CFillDiscreteMesh() = default;
CFillDiscreteMesh::CFillDiscreteMesh(const CFillDiscreteMesh &other) : CFill(other), m_net(other.m_net) {}
CFillDiscreteMesh::~CFillDiscreteMesh() = default;

void CFillDiscreteMesh::SetMesh(const CFillBitmapMesh &mesh)
{
    // The assignment clones the colours, so later changes to one fill's net do not reach the
    // other's.
    m_net = mesh.GetNet();
    SetShade(mesh.GetShade());
}

bool CFillDiscreteMesh::operator==(const CFill &other) const
{
    return CFill::operator==(other) && m_net == static_cast<const CFillDiscreteMesh &>(other).m_net;
}

UINT CFillDiscreteMesh::GetHash() const
{
    return CHash().Add(CFill::GetHash()).Add(m_net.GetHash()).Get();
}

void CFillDiscreteMesh::SetDefaultControls(const CRect &rect)
{
    // Without nodes there is nothing to stretch, so the first call lays out 16 white nodes over
    // the rectangle.
    if (m_net.GetNodeCount() == 0)
        m_net.Create(rect, 4, 4);
    else
        FitNet(m_net, NetBox(m_net), rect);
}

void CFillDiscreteMesh::Transform(const Q2DLtBase &t)
{
    m_net.Transform(t);
}

void CFillDiscreteMesh::Accept(CColourVisitor &visitor)
{
    m_net.Accept(visitor);
}

void CFillDiscreteMesh::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    CFill::Serialize(ar);
    m_net.Serialize(ar);
}

}  // namespace QuarnGDI
