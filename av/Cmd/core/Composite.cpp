/*
 * Holds a sub-graph of commands and runs, copies, flattens, writes and draws it. Commands live in
 * a vector, and a map leads from id to position, so a removal has to rebuild the map. Data enters
 * through the inner sides of the input pins, is pulled through the commands that feed the outputs,
 * and leaves on the outer pins. InnerPeer is the step across that boundary which execution, cost,
 * copying and writing share.
 */
#include "Composite.h"

#include "CmdMementos.h"
#include "CompPin.h"
#include "Data.h"

#include <Common/AppUserFile.h>
#include <afxfile.h>
#include <vnpath.h>
#include <vnprocess.h>

namespace QuarnAV::Cmd {

IMPLEMENT_SERIAL(CComposite, CCmd, 10)

namespace {

// A path as the drawing program on this system reads it.
std::wstring NativeArgument(const CString& path)
{
    const std::string native = VnToNativePath(static_cast<LPCWSTR>(path), false);
    if (native.empty())
        return {};
    // With an explicit length no terminator is counted or written, so size is the exact length of
    // the text. A failed conversion gives 0 and thus an empty string, which DumpGraph refuses.
    int size = ::MultiByteToWideChar(CP_UTF8, 0, native.data(), static_cast<int>(native.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, native.data(), static_cast<int>(native.size()), wide.data(), size);
    return wide;
}

} // namespace

CComposite::CComposite()
    : CCmd(0, 0)
{
}

CComposite::CComposite(const CComposite& other)
    : CCmd(other)
{
    // The composite pins are appended again at the end, from the copied commands, so the copy has
    // to start without any.
    DeletePins();
    m_cache = nullptr;
    for (const auto& cmd : other.m_commands)
        if (CCmd* copy = cmd->Clone())
            AddCommand(copy, cmd->GetId());

    // Connections need both ends, so they wait until all the commands are copied. Copies keep
    // their ids, which is how each end finds its twin. Following outputs alone meets each inner
    // connection once.
    for (const auto& cmd : other.m_commands) {
        CCmd* from = GetCommandById(cmd->GetId());
        for (int l = 0; l < cmd->GetOutputCount(); ++l) {
            CPin* peer = cmd->GetOutput(l)->GetPeer();
            CCmd* consumer = peer ? peer->GetOwner() : nullptr;
            CCmd* to = consumer ? GetCommandById(consumer->GetId()) : nullptr;
            // A consumer outside the copied composite may carry an id that is also used in here;
            // the parent test keeps it from being mistaken for an inner command.
            if (from && to && consumer->GetParent() == &other)
                from->GetOutput(l)->Connect(to->GetInput(consumer->GetInputIndex(peer)), true);
        }
    }
    for (int i = 0; i < other.GetInputCount(); ++i)
        if (CPin* inside = other.GetInnerInputPin(i); inside && inside->GetOwner())
            if (CCmd* q = GetCommandById(inside->GetOwner()->GetId()))
                AddCompositeInput(q->GetInput(inside->GetOwner()->GetInputIndex(inside)));
    for (int i = 0; i < other.GetOutputCount(); ++i)
        if (CPin* inside = other.GetInnerOutputPin(i); inside && inside->GetOwner())
            if (CCmd* q = GetCommandById(inside->GetOwner()->GetId()))
                AddCompositeOutput(q->GetOutput(inside->GetOwner()->GetOutputIndex(inside)));
}

CComposite::~CComposite()
{
    m_index.clear();
    // Commands that others still hold must not point back at a composite that is gone.
    for (auto& cmd : m_commands)
        if (cmd->GetParent() == this)
            cmd->SetParent(nullptr);
    m_commands.clear();
}

CCmdMemento* CComposite::CreateMemento()
{
    // The caller owns the new object; CCmdMementos, for one, deletes what it gets from here.
    return new CCmdMementos(this);
}

// Steps from a composite pin to the pin joined to its inner side. The answer is null for a null
// pin, a pin of another kind or an inner side that is not joined.
CPin* CComposite::InnerPeer(CPin* compPin)
{
    auto* pin = dynamic_cast<CCompPin*>(compPin);
    return pin ? pin->GetInner()->GetPeer() : nullptr;
}

CPin* CComposite::GetInnerInputPin(int i) const
{
    return InnerPeer(GetInput(i));
}

CPin* CComposite::GetInnerOutputPin(int i) const
{
    return InnerPeer(GetOutput(i));
}

CCmd* CComposite::GetCommand(int position) const
{
    if (position < 0 || position >= GetCommandCount())
        return nullptr;
    return m_commands[static_cast<size_t>(position)].Get();
}

int CComposite::IndexOf(const CCmd* cmd) const
{
    if (!cmd)
        return -1;
    auto it = m_index.find(cmd->GetId());
    // Ids are unique only within a composite, so a foreign command can share one; the command at
    // the found position must be the very one asked for.
    return it != m_index.end() && GetCommand(it->second) == cmd ? it->second : -1;
}

CCmd* CComposite::GetCommandById(int id) const
{
    auto it = m_index.find(id);
    return it != m_index.end() ? GetCommand(it->second) : nullptr;
}

// Erasing a command moves all later ones down by one, which makes their stored positions stale.
void CComposite::RebuildIndex()
{
    m_index.clear();
    for (size_t i = 0; i < m_commands.size(); ++i)
        m_index.emplace(m_commands[i]->GetId(), static_cast<int>(i));
}

bool CComposite::AddCommand(CCmd* cmd, int id)
{
    if (!cmd || cmd->GetParent())
        return false;
    if (id < 0)
        id = m_nextId;
    cmd->SetId(id);
    m_commands.emplace_back(cmd);
    cmd->SetParent(this);
    m_index.emplace(id, static_cast<int>(m_commands.size() - 1));
    // Keeps the next free id above every id given so far: with 3 as the next, adding id 7 makes it
    // 8, while adding id 2 leaves it at 3.
    m_nextId = std::max(m_nextId, id + 1);
    return true;
}

bool CComposite::RemoveCommand(CCmd* cmd)
{
    if (!cmd || cmd->GetParent() != this)
        return false;
    auto it = m_index.find(cmd->GetId());
    if (it == m_index.end() || it->second < 0 || GetCommand(it->second) != cmd)
        return false;
    // Without a parent the command can be added to another composite; AddCommand refuses one that
    // still has a parent.
    cmd->SetParent(nullptr);
    cmd->SetId(-1);
    // This drops the composite's hold on the command, so the command is changed before it, and a
    // caller that goes on using the command needs its own pointer, as in Dissolve.
    m_commands.erase(m_commands.begin() + it->second);
    RebuildIndex();
    return true;
}

bool CComposite::AddCompositeInput(CPin* innerInput)
{
    if (!innerInput)
        return false;
    auto* pin = new CCompPin(CPin::Input, this, innerInput->GetDataClass());
    // Only a pin whose inner side is joined enters the list; after a refusal it is deleted and the
    // composite is unchanged.
    if (!pin->GetInner()->CanConnect(innerInput) || !pin->GetInner()->Connect(innerInput, true)) {
        delete pin;
        return false;
    }
    m_inputs.push_back(pin);
    return true;
}

bool CComposite::AddCompositeOutput(CPin* innerOutput)
{
    if (!innerOutput)
        return false;
    auto* pin = new CCompPin(CPin::Output, this, innerOutput->GetDataClass());
    if (!pin->GetInner()->CanConnect(innerOutput) || !pin->GetInner()->Connect(innerOutput, true)) {
        delete pin;
        return false;
    }
    m_outputs.push_back(pin);
    return true;
}

CmdResult CComposite::Execute()
{
    // Each item moves from the outer pin to the inner side. Leaving it on both would count an
    // extra user, and a command inside would then copy the item instead of changing it in place.
    for (CPin* outer : m_inputs) {
        if (auto* pin = dynamic_cast<CCompPin*>(outer))
            pin->GetInner()->SetData(outer->GetData());
        outer->SetData(nullptr);
    }
    CmdResult result = CmdResult::Done;
    for (CPin* outer : m_outputs) {
        CPin* feeding = InnerPeer(outer);
        if (!feeding)
            return CmdResult::Failed;
        // An output fed straight by an input's inner side has nothing to pull.
        if (!feeding->GetOwner())
            continue;
        CmdResult pulled = feeding->GetOwner()->Pull();
        if (pulled == CmdResult::Failed)
            return CmdResult::Failed;
        // A pending output does not end the loop, so the other outputs are still pulled and can
        // make progress, and a later Done does not hide it. A failure ends the loop at once.
        if (pulled == CmdResult::Pending)
            result = CmdResult::Pending;
    }
    if (result != CmdResult::Done)
        return result;
    // Items are handed out only when all outputs are done, and they are moved, not shared, so the
    // feeding pin does not remain a user.
    for (CPin* outer : m_outputs) {
        CPin* feeding = InnerPeer(outer);
        outer->SetData(feeding->GetData());
        feeding->SetData(nullptr);
    }
    return CmdResult::Done;
}

// Adds up the total costs of the commands that feed the outputs: feeders of 2.0 and 3.5 give 5.5.
// An output fed straight by an input adds nothing.
double CComposite::GetOwnCost() const
{
    double cost = 0.0;
    for (int i = 0; i < GetOutputCount(); ++i)
        if (CPin* feeding = GetInnerOutputPin(i); feeding && feeding->GetOwner())
            cost += feeding->GetOwner()->GetTotalCost();
    return cost;
}

bool CComposite::IsIdentity() const
{
    if (GetInputCount() != 1 || GetOutputCount() != 1)
        return false;
    // The walk starts at the pin joined to the input's inner side and has to arrive at the
    // output's inner side, passing only commands that are identities themselves. An input joined
    // straight to the output matches on the first step.
    const CPin* target = static_cast<const CCompPin*>(GetOutput(0))->GetInner();
    const CPin* current = GetInnerInputPin(0);
    // A walk longer than the graph has commands went round in a circle.
    for (int steps = 0; current && steps <= GetCommandCount() + 1; ++steps) {
        if (current == target)
            return true;
        CCmd* owner = current->GetOwner();
        if (!owner)
            return false;
        // Only the first output is followed. With two commands, steps 0 and 1 pass them and step 2
        // finds the target, which is within the limit of 3.
        CPin* out = owner->GetOutput(0);
        current = out ? out->GetPeer() : nullptr;
        if (!current)
            return false;
        if (!owner->IsIdentity())
            return false;
    }
    return false;
}

bool CComposite::Dissolve()
{
    CComposite* parent = GetParent();
    if (!parent)
        return false;
    // The local pointer keeps each command alive between the two composites. The parent gives it a
    // new id, as the old one may be taken there. Connections between the commands are not touched
    // by the move.
    while (!m_commands.empty()) {
        Kernel::CPtr<CCmd> cmd = m_commands.front();
        RemoveCommand(cmd);
        parent->AddCommand(cmd, -1);
    }
    auto rejoin = [](std::vector<CPin*>& pins) {
        for (CPin* pin : pins) {
            auto* comp = static_cast<CCompPin*>(pin);
            // Both sides are freed before the join, since a pin can have only one peer; each
            // Disconnect hands back the pin that was on the other end.
            CPin* outside = comp->Disconnect();
            CPin* inside = comp->GetInner()->Disconnect();
            if (outside && inside)
                inside->Connect(outside, true);
            delete comp;
        }
        pins.clear();
    };
    rejoin(m_inputs);
    // An output fed straight by an input needs both calls: the first joins the outside producer to
    // the output's inner side, and this one then takes that producer from there and joins it to
    // the outside consumer.
    rejoin(m_outputs);
    return true;
}

bool CComposite::DissolveNested()
{
    bool result = true;
    // The position advances only past plain commands. Given A, N, B, where N holds X and a
    // composite M, dissolving N leaves A, B, X, M: position 1 is now B, and M is reached later,
    // which is how deeper levels are covered.
    for (int i = 0; i < GetCommandCount();) {
        auto* nested = dynamic_cast<CComposite*>(GetCommand(i));
        if (!nested) {
            ++i;
            continue;
        }
        // RemoveCommand drops the composite's hold, so this pointer keeps the nested composite
        // alive until both calls have returned.
        Kernel::CPtr<CCmd> hold(nested);
        result = nested->Dissolve() && result;
        result = RemoveCommand(nested) && result;
    }
    return result;
}

void CComposite::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << static_cast<LONG>(m_commands.size());
    for (const auto& cmd : m_commands)
        ar << static_cast<CObject*>(cmd.Get());

    // Writes the number of pins, then for each the position of the inner command and the number of
    // its pin. A pin that leads to no command is written as -1, -1.
    auto writePins = [&](bool inputs) {
        const int count = inputs ? GetInputCount() : GetOutputCount();
        ar << static_cast<LONG>(count);
        for (int i = 0; i < count; ++i) {
            CPin* inside = inputs ? GetInnerInputPin(i) : GetInnerOutputPin(i);
            CCmd* owner = inside ? inside->GetOwner() : nullptr;
            ar << static_cast<LONG>(IndexOf(owner));
            ar << static_cast<LONG>(owner ? (inputs ? owner->GetInputIndex(inside) : owner->GetOutputIndex(inside)) : -1);
        }
    };
    writePins(true);
    writePins(false);

    // An edge is four values: producer position, output number, consumer position, input number.
    // Both ends note it, so output 0 of command 0 joined to input 1 of command 2 appears twice as
    // 0, 0, 2, 1. Peers without an owner are composite pins, which writePins has covered.
    std::vector<LONG> edges;
    for (size_t j = 0; j < m_commands.size(); ++j) {
        CCmd* cmd = m_commands[j].Get();
        for (int i = 0; i < cmd->GetInputCount(); ++i) {
            CPin* peer = cmd->GetInput(i)->GetPeer();
            if (CCmd* p = peer ? peer->GetOwner() : nullptr)
                edges.insert(edges.end(), { IndexOf(p), p->GetOutputIndex(peer), static_cast<LONG>(j), i });
        }
        for (int i = 0; i < cmd->GetOutputCount(); ++i) {
            CPin* peer = cmd->GetOutput(i)->GetPeer();
            if (CCmd* c = peer ? peer->GetOwner() : nullptr)
                edges.insert(edges.end(), { static_cast<LONG>(j), i, IndexOf(c), c->GetInputIndex(peer) });
        }
    }
    // This counts values, not edges: a single inner edge, noted from both ends, gives 8.
    ar << static_cast<LONG>(edges.size());
    for (LONG value : edges)
        ar << value;
}

void CComposite::WriteGraph(CFile& file) const
{
    static const char header[] =
        "digraph G {\n\tsize=\"40,4\"\n\trankdir=LR\n\tnode [shape=box, fontname=\"Verdana\", fontsize=\"10\", "
        "fixedsize=\"true\", width=\"1.5\", height=\"0.5\"];\n";
    // The terminating zero of the array is not part of the text.
    file.Write(header, sizeof(header) - 1);
    // A nested composite writes nothing for its node, so its commands show up only after it has
    // been dissolved.
    for (const auto& cmd : m_commands)
        cmd->WriteGraphNode(file);
    file.Write("}", 1);
}

bool CComposite::WriteGraphFile(LPCTSTR path) const
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite))
        return false;
    try {
        WriteGraph(file);
        // Closing can fail as writing can, so it belongs inside the try and a failure there also
        // answers false.
        file.Close();
    } catch (CException* e) {
        // MFC throws its exceptions as pointers, and the handler has to release them.
        e->Delete();
        return false;
    }
    return true;
}

bool CComposite::DumpGraph(LPCTSTR name, LPCTSTR folder) const
{
    CString base = name && *name ? name : L"Graph";
    // The two dot names contain no separator, so they need a test of their own.
    if (base.FindOneOf(L"\\/:") >= 0 || base == L"." || base == L"..")
        return false;
    CString dir;
    if (folder && *folder)
        dir = folder;
    else if (!QCAppUserFile::Instance().IsInitialised() || !QCAppUserFile::Instance().GetUserFolderName(L"Graphs", dir, TRUE))
        return false;
    const CString dotPath = dir + L"\\" + base + L".dot";
    const CString pngPath = dir + L"\\" + base + L".png";
    if (!WriteGraphFile(dotPath))
        return false;

    // The drawing program is named by its full path and given an argument
    // vector, so neither the search path nor a shell can change what runs.
    const std::wstring dot = NativeArgument(dotPath);
    const std::wstring png = NativeArgument(pngPath);
    if (dot.empty() || png.empty())
        return false;
    PROCESS_INFORMATION process {};
    if (!VnCreateProcess(L"/usr/bin/dot", { L"dot", L"-Tpng", L"-o", png, dot }, &process))
        return false;
    // After 30 seconds the wait gives up and the answer is false, though the program may still be
    // running. A picture counts as drawn only when the program ended with exit code 0.
    bool drawn = ::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    DWORD exitCode = 1;
    if (drawn)
        drawn = ::GetExitCodeProcess(process.hProcess, &exitCode) && exitCode == 0;
    ::CloseHandle(process.hProcess);
    if (process.hThread)
        ::CloseHandle(process.hThread);
    return drawn;
}

} // namespace QuarnAV::Cmd
