/*
 * Ties colours to the nodes of a scan mesh through a map keyed by node address, and feeds them to
 * the scanner as three numeric channels. The map follows the net: inserting a junction adds a
 * blended colour, removing one erases its entry. Node addresses mean nothing in another mesh or in
 * a stream, so copying and serializing match colours to nodes by their place in the walking order.
 */
#include "model/mesh/FillMesh.h"

#include "model/colour/RefColour.h"
#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"

#include <afxarchive.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

IMPLEMENT_SERIAL(CFillMesh, CScanMesh, 1)

namespace {
// The largest colour step of one scanned piece, by quality 0..10.
constexpr double kQualitySteps[11] = { 256, 200, 150, 120, 100, 80, 60, 50, 40, 30, 20 };

// Copying and serializing pair nodes by index in this list, so a change of walking order would
// also change the meaning of stored streams.
std::vector<CMesh_Node*> NodesInOrder(const CMesh_Net& net)
{
    std::vector<CMesh_Node*> nodes;
    CMesh_IteratorAll it(net);
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext())
        nodes.push_back(it.GetCurrent());
    return nodes;
}
} // namespace

CFillMesh::CFillMesh() = default;

CFillMesh::~CFillMesh()
{
    ReleaseColours();
}

void CFillMesh::ReleaseColours()
{
    m_colours.clear();
}

void CFillMesh::SetNodeColour(const CMesh_Node* node, const CRefColour& colour)
{
    m_colours[node] = std::make_unique<CRefColour>(colour);
    m_changed = true;
}

CRefColour CFillMesh::GetNodeColour(const CMesh_Node* node) const
{
    auto found = m_colours.find(node);
    return found == m_colours.end() ? CRefColour(RGB(0, 0, 0), nullptr) : *found->second;
}

bool CFillMesh::ForEachColour(const std::function<bool(CRefColour&)>& visitor)
{
    for (auto& [node, colour] : m_colours)
        if (!visitor(*colour))
            return false;
    return true;
}

// Channel 0 is red, 1 green and 2 blue, from the low byte of the COLORREF up. RGB(10, 20, 30)
// gives 20 for channel 1.
double CFillMesh::GetJunctionValue(const CMesh_Node* node, int channel) const
{
    auto found = m_colours.find(node);
    if (found == m_colours.end() || channel < 0 || channel > 2)
        return 0.0;
    return double((found->second->GetRGB() >> (8 * channel)) & 0xFF);
}

// Quality outside 0..10 is clamped before it indexes the table: 12 counts as 10 and gives a step
// of 20.
double CFillMesh::GetMaxParametricDiff() const
{
    if (GetInterpolation() == Bilinear)
        return -1.0;
    return kQualitySteps[std::clamp<LONG>(GetQuality(), 0, 10)];
}

// The channel that differs most decides: black against RGB(10, 200, 30) gives 200.
double CFillMesh::GetParametricDiff(const CMesh_Node* a, const CMesh_Node* b) const
{
    double largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(GetJunctionValue(a, c) - GetJunctionValue(b, c)));
    return largest;
}

void CFillMesh::OnInsertJunction(CMesh_Node* node, int direction, double t, CMesh_Node* junction)
{
    if (!node || !junction)
        return;
    // The junction may already be linked in; then its own neighbour is the far end of the blend.
    // With no far end the colour of node is taken unchanged. Going from 100 to 200 at t = 0.25
    // gives 125.
    CMesh_Node* next = node->NextJunction(direction);
    if (next == junction)
        next = junction->NextJunction(direction);
    const COLORREF a = GetNodeColour(node).GetRGB();
    const COLORREF b = next ? GetNodeColour(next).GetRGB() : a;
    BYTE channels[3];
    for (int c = 0; c < 3; ++c) {
        const double from = (a >> (8 * c)) & 0xFF, to = (b >> (8 * c)) & 0xFF;
        channels[c] = BYTE(std::clamp(std::lround(from + (to - from) * t), 0L, 255L));
    }
    SetNodeColour(junction, CRefColour(RGB(channels[0], channels[1], channels[2]), nullptr));
}

void CFillMesh::OnRemoveNode(CMesh_Node* node)
{
    // The entry must go with the node, or a later node allocated at the same address would inherit
    // its colour. The node is still read here, so it has to be alive.
    if (node && node->IsJunction())
        m_colours.erase(node);
}

void CFillMesh::CopyFrom(const CMesh& other)
{
    // Overloads are picked by the argument's static type, so the cast finds a fill mesh passed as
    // its base and copies its colours and rectangle too.
    if (const auto* fill = dynamic_cast<const CFillMesh*>(&other))
        CopyFrom(*fill);
    else
        CScanMesh::CopyFrom(other);
}

void CFillMesh::CopyFrom(const CScanMesh& other)
{
    if (const auto* fill = dynamic_cast<const CFillMesh*>(&other))
        CopyFrom(*fill);
    else
        CScanMesh::CopyFrom(other);
}

void CFillMesh::CopyFrom(const CFillMesh& other)
{
    if (&other == this)
        return;
    // The net is copied first, because the colours below are attached to the nodes this creates.
    CScanMesh::CopyFrom(static_cast<const CScanMesh&>(other));
    m_rect = other.m_rect;
    ReleaseColours();
    // Both nets walk alike: the colour goes to the node at the same place.
    const std::vector<CMesh_Node*> mine = NodesInOrder(m_net), theirs = NodesInOrder(other.m_net);
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        if (auto found = other.m_colours.find(theirs[i]); found != other.m_colours.end())
            m_colours[mine[i]] = std::make_unique<CRefColour>(*found->second);
}

bool CFillMesh::IsEqual(const CFillMesh& other) const
{
    return m_rect == other.m_rect && CScanMesh::IsEqual(static_cast<const CScanMesh&>(other));
}

void CFillMesh::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(12);
        CScanMesh::Serialize(ar);
        ar << LONG(m_rect.left) << LONG(m_rect.top) << LONG(m_rect.right) << LONG(m_rect.bottom);
        for (CMesh_Node* node : NodesInOrder(m_net)) {
            auto found = m_colours.find(node);
            ar.WriteObject(found == m_colours.end() ? nullptr : found->second.get());
        }
        return;
    }
    ReleaseColours();
    DWORD first = 0;
    ar >> first;
    // Small values are taken as the marker, not just the 12 written today; anything else is handed
    // to LoadAfter as the start of the net.
    if (first >= 1 && first <= 1000) {
        CScanMesh::Serialize(ar);
    } else {
        // The older layout has no marker: the value read is the net's own.
        CMesh::LoadAfter(ar, first);
        DWORD ignored = 0, quality = 0;
        WORD interpolation = 0, edgeMode = 0;
        ar >> ignored >> quality >> interpolation >> edgeMode;
        SetQuality(LONG(quality));
        SetInterpolation(interpolation);
        SetEdgeMode(EdgeMirror);
    }
    LONG left = 0, top = 0, right = 0, bottom = 0;
    ar >> left >> top >> right >> bottom;
    m_rect = CRect(left, top, right, bottom);
    // One entry is read for each node, even for those that keep no colour, so that the stream
    // stays in step with the walk.
    for (CMesh_Node* node : NodesInOrder(m_net)) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CRefColour));
        if (!object)
            continue;
        auto* colour = static_cast<CRefColour*>(object);
        // An archive returns the same pointer for an object stored more than once; a later taker
        // gets a copy, so that one object does not end up with two owners.
        std::unique_ptr<CRefColour> owned(colour->AdoptFromArchive() ? colour : new CRefColour(*colour));
        // Only junctions carry colours.
        if (node->IsJunction())
            m_colours[node] = std::move(owned);
    }
}
