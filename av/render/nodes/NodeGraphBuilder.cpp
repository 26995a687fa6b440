/*
 * Builds a command graph while a node tree is walked from its output towards its sources. Emitting
 * a command leaves its output pending on the current level. BeginInput opens a new level for one
 * input of the pending command; EndInput connects what that level gathered and drops it, so the
 * same command is pending again and its next input can be opened. The two calls must pair up, and
 * Finish publishes the outermost pin.
 */
#include "render/nodes/NodeGraphBuilder.h"

#include "Cmd/Video/fields/FieldSplit.h"
#include "Cmd/Video/sources/FileSource.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/Pin.h"

namespace QuarnAV {

CNodeGraphBuilder::CNodeGraphBuilder(Cmd::CComposite* composite) : m_composite(composite)
{
    // This reference keeps the composite alive until Finish releases it.
    m_composite->AddRef();
    m_levels.push_back(nullptr);
}

CNodeGraphBuilder::~CNodeGraphBuilder()
{
    Finish();
}

Cmd::CPin* CNodeGraphBuilder::EmitSource(Cmd::CCmd* command)
{
    m_composite->AddCommand(command, -1);
    m_levels.back() = command->GetOutput(0);
    return m_levels.back();
}

Cmd::CPin* CNodeGraphBuilder::EmitFilter(Cmd::CCmd* command)
{
    m_composite->AddCommand(command, -1);
    // In a freshly opened level nothing is pending, so the filter stays unfed here and its caller
    // fills input 0 through BeginInput.
    if (m_levels.back())
        m_levels.back()->Connect(command->GetInput(0));
    m_levels.back() = command->GetOutput(0);
    return m_levels.back();
}

void CNodeGraphBuilder::BeginInput(int index)
{
    Cmd::CPin* pending = m_levels.back();
    // With nothing pending, a null consumer is still pushed so that both stacks stay in step for
    // EndInput.
    m_consumers.push_back(pending ? pending->GetOwner()->GetInput(index) : nullptr);
    m_levels.push_back(nullptr);
}

void CNodeGraphBuilder::EndInput()
{
    if (m_consumers.empty() || m_levels.size() < 2)
        return;
    if (m_consumers.back() && m_levels.back())
        m_levels.back()->Connect(m_consumers.back());
    m_consumers.pop_back();
    m_levels.pop_back();
}

Cmd::CPin* CNodeGraphBuilder::AddFed(Cmd::CPin* upstream, Cmd::CCmd* command)
{
    m_composite->AddCommand(command, -1);
    if (upstream)
        upstream->Connect(command->GetInput(0));
    return command->GetOutput(0);
}

void CNodeGraphBuilder::EmitFileSource(const CString& name, LONG stream, LONG frame, const CVideoStreamInfo& info,
                                       int sourceField, const Q2DDblRect& window)
{
    const bool oneField = sourceField == 0 || sourceField == 1;
    if (oneField) {
        // A cached output is handed out once. After field 0 of frame 10 the entry holds field 1;
        // asking for field 1 takes that pin and erases the entry, so a further request reads the
        // frame again.
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->stream == stream && it->frame == frame && it->field == sourceField && it->name == name &&
                it->info == info) {
                m_levels.back() = it->pin;
                m_cache.erase(it);
                return;
            }
        }
    }
    auto* source = new Cmd::Video::CFileSource;
    source->SetPath(name);
    source->SetStream(stream);
    source->SetFrame(frame);
    source->SetStreamInfo(info);
    source->SetWindow(window);
    m_composite->AddCommand(source, -1);
    Cmd::CPin* picture = source->GetOutput(0);
    if (oneField) {
        auto* split = new Cmd::Video::CFieldSplit;
        AddFed(picture, split);
        picture = split->GetOutput(sourceField);
        m_cache.push_back({ stream, frame, name, 1 - sourceField, info, split->GetOutput(1 - sourceField) });
    }
    m_levels.back() = picture;
}

void CNodeGraphBuilder::EmitFileSourceAt(const CString& name, LONG stream, const CTPos& time,
                                         const CVideoStreamInfo& info, const Q2DDblRect& window)
{
    auto* source = new Cmd::Video::CFileSource;
    source->SetPath(name);
    source->SetStream(stream);
    source->SetFrame(-1);
    source->SetTime(time);
    source->SetStreamInfo(info);
    source->SetWindow(window);
    EmitSource(source);
}

void CNodeGraphBuilder::Finish()
{
    // The destructor also comes here after an explicit Finish; the flag keeps the output from
    // being added and the reference from being released twice.
    if (m_finished)
        return;
    m_finished = true;
    if (!m_levels.empty() && m_levels.front())
        m_composite->AddCompositeOutput(m_levels.front());
    m_levels.clear();
    m_consumers.clear();
    m_cache.clear();
    m_composite->Release();
}

} // namespace QuarnAV
