/*
 * Evaluates a graph node on demand, with data and configuration crossing its pins in opposite
 * directions. Pull draws data from the producers and has Execute fill the outputs, while a changed
 * output configuration is worked into the inputs and handed to the pins upstream. The hash and the
 * upstream form share one recursive walk, so whatever a subclass writes in Serialize enters both.
 * The command owns its pins; parent and cache are plain pointers that it neither counts nor
 * deletes.
 */
#include "Cmd.h"

#include "CmdMemento.h"
#include "Composite.h"
#include "Config.h"
#include "Data.h"
#include "DataCache.h"
#include "Pin.h"

#include <Common/HashArchive.h>
#include <Kernel/ArchiveMaps.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace QuarnAV::Cmd {

IMPLEMENT_DYNAMIC(CCmd, CObject)

namespace {

// Graph text goes out in the system's ANSI code page.
void WriteAnsi(CFile& file, const std::wstring& text)
{
    // The first call only measures. The explicit length leaves out the terminator, so none is
    // counted or written.
    int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return;
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// Addresses are wider than 32 bits here: the whole address names a node.
std::wstring NodeName(const CCmd* cmd)
{
    wchar_t name[32];
    std::swprintf(name, 32, L"x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(cmd)));
    return name;
}

// Labels are quoted literals in the graph text.
std::wstring Quoted(const CString& text)
{
    std::wstring out;
    for (int i = 0; i < text.GetLength(); ++i) {
        wchar_t c = text[i];
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\t': out += L"\\t"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

CCmd::CCmd(int inputCount, int outputCount)
{
    for (int i = 0; i < inputCount; ++i)
        m_inputs.push_back(new CPin(CPin::Input, this));
    for (int i = 0; i < outputCount; ++i)
        m_outputs.push_back(new CPin(CPin::Output, this));
}

CCmd::CCmd(const CCmd& other)
    : CObject()
    , Kernel::CRefCount()
    , m_id(other.m_id)
{
    for (CPin* pin : other.m_inputs)
        m_inputs.push_back(pin->Clone(this));
    for (CPin* pin : other.m_outputs)
        m_outputs.push_back(pin->Clone(this));
}

CCmd::~CCmd()
{
    DeletePins();
}

void CCmd::DeletePins()
{
    for (CPin* pin : m_inputs)
        delete pin;
    for (CPin* pin : m_outputs)
        delete pin;
    m_inputs.clear();
    m_outputs.clear();
}

void CCmd::SerializeOwn(CArchive& ar)
{
    Persist::CArchiveMaps& maps = Persist::CArchiveMaps::Instance();
    maps.OpenArchive(ar);
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(10);
        Kernel::CRefCount::Serialize(ar);
        // The class name keeps two classes with equal parameters from serializing alike.
        ar << CStringW(CString(GetRuntimeClass()->m_lpszClassName));
    }
    maps.CloseArchive(ar);
}

void CCmd::Serialize(CArchive& ar)
{
    SerializeOwn(ar);
}

void CCmd::CopyFrom(const CCmd& other)
{
    // The old pins go with their connections, and the clones start unconnected. The parent is left
    // alone, while the cache pointer is taken over, which the copy constructor does not do.
    DeletePins();
    for (CPin* pin : other.m_inputs)
        m_inputs.push_back(pin->Clone(this));
    for (CPin* pin : other.m_outputs)
        m_outputs.push_back(pin->Clone(this));
    m_id = other.m_id;
    m_cache = other.m_cache;
}

CCmd* CCmd::Clone() const
{
    CObject* object = GetRuntimeClass()->CreateObject();
    if (!object)
        return nullptr;
    auto* cmd = dynamic_cast<CCmd*>(object);
    if (!cmd) {
        delete object;
        return nullptr;
    }
    // CopyFrom is virtual, so a subclass carries its own parameters into a clone only by
    // overriding it.
    cmd->CopyFrom(*this);
    return cmd;
}

CCmdMemento* CCmd::CreateMemento()
{
    return new CCmdMemento(this);
}

CPin* CCmd::GetInput(int i) const
{
    return i >= 0 && i < static_cast<int>(m_inputs.size()) ? m_inputs[static_cast<size_t>(i)] : nullptr;
}

CPin* CCmd::GetOutput(int i) const
{
    return i >= 0 && i < static_cast<int>(m_outputs.size()) ? m_outputs[static_cast<size_t>(i)] : nullptr;
}

int CCmd::GetOutputIndex(const CPin* pin) const
{
    for (size_t i = 0; i < m_outputs.size(); ++i)
        if (m_outputs[i] == pin)
            return static_cast<int>(i);
    return -1;
}

int CCmd::GetInputIndex(const CPin* pin) const
{
    for (size_t i = 0; i < m_inputs.size(); ++i)
        if (m_inputs[i] == pin)
            return static_cast<int>(i);
    return -1;
}

// The nearest cache wins: the command's own, then that of the closest ancestor having one.
CDataCache* CCmd::FindCache() const
{
    if (m_cache)
        return m_cache;
    for (const CCmd* cmd = m_parent; cmd; cmd = cmd->m_parent)
        if (cmd->m_cache)
            return cmd->m_cache;
    return nullptr;
}

void CCmd::SetDataClass(CRuntimeClass* dataClass)
{
    for (CPin* pin : m_inputs)
        pin->SetDataClass(dataClass);
    for (CPin* pin : m_outputs)
        pin->SetDataClass(dataClass);
}

void CCmd::AddOutputPin()
{
    m_outputs.push_back(new CPin(CPin::Output, this));
}

// Tries the cheap ways first: outputs already ready, then a cached result, then gathering the
// inputs and executing. On Pending the inputs gathered so far stay on their pins, so calling again
// goes on from there; they are released once the command is done.
CmdResult CCmd::Pull()
{
    CDataCache* cache = UsesCache() ? FindCache() : nullptr;
    auto releaseInputs = [this] {
        for (CPin* pin : m_inputs)
            pin->SetData(nullptr);
        return CmdResult::Done;
    };
    if (m_outputs.empty())
        return releaseInputs();

    bool allReady = true;
    for (CPin* pin : m_outputs)
        if (!pin->GetData() || !pin->GetData()->IsReady())
            allReady = false;
    if (allReady)
        return releaseInputs();
    if (cache && cache->Lookup(this))
        return releaseInputs();

    bool allPresent = true;
    for (CPin* input : m_inputs) {
        CPin* upstream = input->GetPeer();
        // An unconnected input is passed over, so Execute may find no data on it.
        if (!upstream)
            continue;
        if (input->GetData() && input->GetData()->IsReady())
            continue;
        auto handOver = [&] {
            // The data is moved, not shared: the producer's pin is empty afterwards, and a later
            // pull of it needs the cache or another run.
            input->SetData(upstream->GetData());
            upstream->SetData(nullptr);
        };
        if (upstream->GetData() && upstream->GetData()->IsReady()) {
            handOver();
            continue;
        }
        CCmd* producer = upstream->GetOwner();
        CmdResult result = producer ? producer->Pull() : CmdResult::Failed;
        // A pending input does not end the loop, so the others are pulled in the same pass; a
        // failure ends it at once.
        if (result == CmdResult::Done)
            handOver();
        else if (result == CmdResult::Pending)
            allPresent = false;
        else
            return CmdResult::Failed;
    }
    if (!allPresent)
        return CmdResult::Pending;

    CmdResult result = Execute();
    if (result != CmdResult::Done)
        return result;
    // Marked before Store, so what the cache is given is already ready.
    for (CPin* pin : m_outputs)
        if (pin->GetData())
            pin->GetData()->SetReady(true);
    if (cache)
        cache->Store(this);
    return releaseInputs();
}

// A cached result costs nothing, upstream included. A producer feeding two inputs is counted for
// each: an own cost of 100 and a shared producer of 40 make 180.
double CCmd::GetTotalCost()
{
    if (UsesCache()) {
        if (CDataCache* cache = FindCache(); cache && cache->IsCached(this))
            return 0.0;
    }
    double cost = GetOwnCost();
    for (CPin* input : m_inputs)
        if (CPin* upstream = input->GetPeer(); upstream && upstream->GetOwner())
            cost += upstream->GetOwner()->GetTotalCost();
    return cost;
}

DWORD CCmd::GetHash() const
{
    CArchive* ar = QCHashArchiveOpen();
    if (!ar)
        return 0;
    try {
        SerializeUpstream(*ar);
    } catch (...) {
        QCHashArchiveClose(ar);
        return 0;
    }
    return QCHashArchiveClose(ar);
}

bool CCmd::GetUpstreamForm(std::vector<BYTE>& bytes) const
{
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store);
        SerializeUpstream(ar);
        // Flushes the buffer into the file, inside the try so that a failed write gives false; the
        // length is taken afterwards.
        ar.Close();
    } catch (...) {
        return false;
    }
    const auto length = static_cast<UINT>(file.GetLength());
    bytes.resize(length);
    file.SeekToBegin();
    if (length)
        file.Read(bytes.data(), length);
    return true;
}

// Writes the command, then for each input its index, the producer's form and the number of the
// producer's output. An unconnected input leaves its index alone: with two inputs and only input 1
// fed, from output 0, the order is own form, 0, 1, producer's form, 0.
void CCmd::SerializeUpstream(CArchive& ar) const
{
    Persist::CArchiveMaps& maps = Persist::CArchiveMaps::Instance();
    maps.OpenArchive(ar);
    try {
        const_cast<CCmd*>(this)->Serialize(ar);
        for (size_t i = 0; i < m_inputs.size(); ++i) {
            ar << static_cast<LONG>(i);
            CPin* upstream = m_inputs[i]->GetPeer();
            if (upstream && upstream->GetOwner()) {
                upstream->GetOwner()->SerializeUpstream(ar);
                ar << static_cast<LONG>(upstream->GetOwner()->GetOutputIndex(upstream));
            }
        }
    } catch (...) {
        // Each level of the recursion opens the maps once, so it has to close them once even when
        // an exception passes through.
        maps.CloseArchive(ar);
        throw;
    }
    maps.CloseArchive(ar);
}

void CCmd::WriteGraphNode(CFile& file) const
{
    CString label;
    GetLabel(label);
    std::wstring line = NodeName(this) + L" [label=\"" + Quoted(label) + L"\"";
    if (m_inputs.empty())
        line += L", shape=ellipse";
    line += L"];\n";
    WriteAnsi(file, line);
    // Links are written from the output side only, so each appears once when the whole graph is
    // written.
    for (CPin* output : m_outputs)
        if (CPin* peer = output->GetPeer(); peer && peer->GetOwner())
            WriteAnsi(file, NodeName(this) + L" -> " + NodeName(peer->GetOwner()) + L";\n");
}

void CCmd::DisconnectAll()
{
    for (CPin* pin : m_inputs)
        pin->Disconnect();
    for (CPin* pin : m_outputs)
        pin->Disconnect();
}

// Input i is joined to output i, so the counts have to match. The command leaves its parent even
// if a join fails.
bool CCmd::Bypass()
{
    if (m_inputs.size() != m_outputs.size())
        return false;
    bool result = true;
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        CPin* upstream = m_inputs[i]->Disconnect();
        CPin* downstream = m_outputs[i]->Disconnect();
        if (upstream && downstream)
            result = upstream->Connect(downstream, true) && result;
    }
    if (m_parent)
        m_parent->RemoveCommand(this);
    return result;
}

bool CCmd::Detach()
{
    DisconnectAll();
    return m_parent ? m_parent->RemoveCommand(this) : true;
}

void CCmd::OnOutputConfigChanged(CPin* output)
{
    int index = GetOutputIndex(output);
    if (index >= 0)
        OnOutputConfigChanged(index);
}

// The inputs are brought up to date first, as their configuration is what goes upstream.
void CCmd::OnOutputConfigChanged(int index)
{
    UpdateInputConfigs(index);
    for (CPin* input : m_inputs)
        if (CPin* upstream = input->GetPeer())
            upstream->SetConfig(input->GetConfig());
}

void CCmd::UpdateInputConfigs(int index)
{
    CPin* output = GetOutput(index);
    const CConfig* config = output ? output->GetConfig() : nullptr;
    if (!config)
        return;
    for (CPin* input : m_inputs) {
        // Merged into what is there, so the needs of several outputs gather in one input
        // configuration.
        if (input->GetConfig())
            input->GetConfig()->Merge(*config);
        else
            input->ReplaceConfig(config);
    }
}

} // namespace QuarnAV::Cmd
