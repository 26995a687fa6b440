/*
 * Brackets the making of one video frame. BeginRender starts a new root tree for the replay,
 * EndRender turns its layers into a finished node tree, and TakeResult hands that tree over. The
 * context owns both the root tree and the result, so a result nobody took is deleted by the next
 * EndRender or by the destructor.
 */
#include "render/VideoRenderContext.h"

#include "render/VideoRenderTree.h"
#include "render/nodes/BlendNode.h"
#include "render/nodes/KillNode.h"
#include "render/nodes/NullNode.h"
#include "render/nodes/TransformNode.h"

#include "Cmd/Video/sources/NullSource.h"

#include <Q2DLtScale.h>

namespace QuarnAV {

CVideoRenderContext::CVideoRenderContext(IEngineServices* engine) : CRenderContext(engine) {}

CVideoRenderContext::~CVideoRenderContext()
{
    delete m_root;
    delete m_result;
}

CRenderTree* CVideoRenderContext::GetTree()
{
    return m_root;
}

Cmd::CCmd* CVideoRenderContext::CreateDefaultCommand()
{
    auto* source = new Cmd::Video::CNullSource;
    source->SetPixelFormat(m_output.GetDIBFormat().GetPixelFormat());
    return source;
}

bool CVideoRenderContext::BeginRender(const CTRange& range, const CRect& bounds, const FieldSetup& setup,
                                      const CVideoStreamInfo& output)
{
    SetRange(range);
    SetResultPin(nullptr);
    m_setup = setup;
    m_output = output;
    m_bounds = bounds;
    delete m_root;
    m_root = new CVideoRenderTree(this, GetRange(), bounds);
    // Initialise copies the timeline-to-output map into the tree, so that map has to be set before
    // BeginRender.
    m_root->Initialise();
    return true;
}

void CVideoRenderContext::EndRender()
{
    const double aspect = m_output.GetDIBFormat().GetPixelAspectRatio();
    // A pixel aspect of 2 gives a horizontal scale of 0.5; an aspect of 0 is treated as 1.
    const Q2DLtPlanar s(Q2DLtScale(aspect != 0 ? 1.0 / aspect : 1.0, 1.0));
    CVideoNode* n = m_root ? m_root->TakeCompositeRoot() : nullptr;
    CVideoNode* result = nullptr;
    if (n) {
        n->PrependChild(new CNullNode);
        if (!s.IsIdentity())
            n = ReplaceNode(n, new CTransformNode(s, m_spatialCap));
        if (m_setup.wholeFrame == 0) {
            // Parity 0 passes 1 and parity 1 passes 0, the opposite field; other parities pass 2.
            const LONG kill = m_setup.parity == 0 ? 1 : m_setup.parity == 1 ? 0 : 2;
            n = ReplaceNode(n, new CKillNode(kill));
        }
        result = n;
    } else {
        result = new CNullNode;
    }
    delete m_result;
    m_result = result;
    delete m_root;
    m_root = nullptr;
}

CVideoNode* CVideoRenderContext::TakeResult()
{
    CVideoNode* result = m_result;
    m_result = nullptr;
    return result;
}

} // namespace QuarnAV
