/*
 * Keeps the two time stacks that replayed records are judged against, and chains commands through
 * one pending pin. Transforms are stored already combined with the enclosing ones, and clip ranges
 * already mapped to timeline time and intersected, so a reader needs just the top entry.
 * Initialise must run before a push or a read of a top, because construction leaves both stacks
 * empty.
 */
#include "render/RenderTree.h"

#include "render/RenderContext.h"

#include <limits>

namespace QuarnAV {

CRenderTree::CRenderTree(CRenderContext* context, const CTRange& frameRange)
    : m_context(context), m_frameRange(frameRange)
{
}

CRenderTree::~CRenderTree() = default;

void CRenderTree::Initialise()
{
    m_transforms.clear();
    m_clipRanges.clear();
    // The parent's current tops become the bottom entries here, so the tree must be attached
    // before this runs; later pushes on the parent do not reach it.
    if (CRenderTree* parent = GetParent()) {
        m_transforms.push_back(parent->GetTopTimelineTransform());
        m_localToOutput = parent->m_localToOutput;
        m_outputToLocal = parent->m_outputToLocal;
        m_inverseValid = parent->m_inverseValid;
        m_clipRanges.push_back(parent->GetTopClipRange());
        return;
    }
    m_transforms.push_back(CTimeXForm());
    m_localToOutput = m_context->GetTimelineToOutput();
    m_inverseValid = m_localToOutput.GetInverse(m_outputToLocal);
    m_clipRanges.push_back(CTRange(CTPos(std::numeric_limits<LONGLONG>::min()),
                                   CTPos(std::numeric_limits<LONGLONG>::max()), true, false));
}

void CRenderTree::Recompute()
{
    m_localToOutput = m_transforms.back();
    m_localToOutput += m_context->GetTimelineToOutput();
    m_inverseValid = m_localToOutput.GetInverse(m_outputToLocal);
}

void CRenderTree::PushTimelineTransform(const CTimeXForm& transform)
{
    // The new transform acts first and the enclosing one second, which carries local time out to
    // timeline time.
    CTimeXForm top = transform;
    top += m_transforms.back();
    m_transforms.push_back(top);
    Recompute();
}

void CRenderTree::PopTimelineTransform()
{
    // The bottom entry stays: a damaged list that pops too often still has a top.
    if (m_transforms.size() > 1)
        m_transforms.pop_back();
    Recompute();
}

void CRenderTree::PushClipRange(const CTRange& range)
{
    CTRange mapped = range;
    m_transforms.back().ApplyMax(mapped);
    m_clipRanges.push_back(mapped & m_clipRanges.back());
}

void CRenderTree::NarrowClipRanges(const CTRange& range)
{
    CTRange mapped = range;
    m_transforms.back().ApplyMax(mapped);
    // With an identity transform, entries [0,100) and [10,50) narrowed to [20,80) become [20,80)
    // and [20,50).
    for (CTRange& entry : m_clipRanges)
        entry &= mapped;
}

void CRenderTree::PopClipRange()
{
    if (m_clipRanges.size() > 1)
        m_clipRanges.pop_back();
}

void CRenderTree::ApplyCommand(Cmd::CCmd* command)
{
    // The first command has nothing upstream and becomes a source; later ones take the previous
    // output as input 0.
    m_pendingPin = m_pendingPin ? m_context->AddFilter(m_pendingPin, command) : m_context->AddSource(command);
}

void CRenderTree::ApplyTwoInput(Cmd::CPin* second, Cmd::CCmd* command)
{
    m_pendingPin = m_context->AddTwoInput(m_pendingPin, second, command);
}

void CRenderTree::ApplyThreeInput(Cmd::CPin* second, Cmd::CPin* third, Cmd::CCmd* command)
{
    m_pendingPin = m_context->AddThreeInput(m_pendingPin, second, third, command);
}

} // namespace QuarnAV
