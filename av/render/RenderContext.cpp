/*
 * Builds a command graph by adding commands to a reference-counted composite and joining their
 * pins. The wiring calls answer the new command's output pin, which the caller hands on as the
 * upstream of the next call, so a chain grows from source to result. Finish comes last and settles
 * which pin is the result.
 */
#include "render/RenderContext.h"

#include "render/RenderTree.h"

#include "Cmd/core/Composite.h"
#include "Cmd/core/Pin.h"

namespace QuarnAV {

CRenderContext::CRenderContext(IEngineServices* engine) : m_engine(engine), m_composite(new Cmd::CComposite)
{
    m_composite->AddRef();
}

CRenderContext::~CRenderContext()
{
    m_composite->Release();
}

bool CRenderContext::SetRange(const CTRange& range)
{
    m_range.SetRange(range.GetLeft(), range.GetRight());
    m_range.SetBoundary(range.IsClosedOnLeft(), range.IsClosedOnRight());
    return true;
}

Cmd::CPin* CRenderContext::AddSource(Cmd::CCmd* command)
{
    m_composite->AddCommand(command, -1);
    return command->GetOutput(0);
}

Cmd::CPin* CRenderContext::AddFilter(Cmd::CPin* upstream, Cmd::CCmd* command)
{
    m_composite->AddCommand(command, -1);
    if (upstream)
        upstream->Connect(command->GetInput(0));
    return command->GetOutput(0);
}

Cmd::CPin* CRenderContext::AddTwoInput(Cmd::CPin* pin0, Cmd::CPin* pin1, Cmd::CCmd* command)
{
    return AddThreeInput(pin0, pin1, nullptr, command);
}

Cmd::CPin* CRenderContext::AddThreeInput(Cmd::CPin* pin0, Cmd::CPin* pin1, Cmd::CPin* pin2, Cmd::CCmd* command)
{
    m_composite->AddCommand(command, -1);
    Cmd::CPin* pins[] = { pin0, pin1, pin2 };
    for (int i = 0; i < 3; ++i)
        if (pins[i] && command->GetInput(i))
            pins[i]->Connect(command->GetInput(i));
    return command->GetOutput(0);
}

void CRenderContext::Finish()
{
    // When there is a tree, its pending pin replaces an earlier result pin even if it is null, and
    // a null one leads to the default command below.
    if (CRenderTree* root = GetTree())
        m_resultPin = root->GetPendingPin();
    if (m_resultPin)
        return;
    Cmd::CCmd* command = CreateDefaultCommand();
    if (!command)
        return;
    // Holds the command across AddSource, which still reads its output pin after handing it to the
    // composite.
    command->AddRef();
    m_resultPin = AddSource(command);
    command->Release();
}

} // namespace QuarnAV
