// A node of the per-frame processing graph. Pulling a command pulls its inputs
// from upstream until all have arrived, executes it, and leaves ready data on
// its output pins. A command is known by its structural hash: its class,
// parameters and whole upstream graph.
#pragma once

#include "CmdForward.h"
#include "CmdResult.h"

#include <Kernel/RefCount.h>
#include <afx.h>

#include <vector>

class CFile;

namespace QuarnAV::Cmd {

class CCmd : public CObject, public Kernel::CRefCount
{
    DECLARE_DYNAMIC(CCmd)

public:
    CCmd(int inputCount, int outputCount);
    // Copies the id and the pins' kind and configuration; no connection, data or parent.
    CCmd(const CCmd& other);
    // Deletes the pins, which unlinks whatever they were connected to.
    ~CCmd() override;
    CCmd& operator=(const CCmd&) = delete;

    void Serialize(CArchive& ar) override;
    void AssertValid() const override {}

    virtual void CopyFrom(const CCmd& other);
    // A new object of the same run-time class made like this one; null when the
    // class cannot be created dynamically.
    virtual CCmd* Clone() const;
    // A record of this command's state and connections, to put back later.
    virtual CCmdMemento* CreateMemento();

    virtual int GetInputCount() const { return static_cast<int>(m_inputs.size()); }
    virtual int GetOutputCount() const { return static_cast<int>(m_outputs.size()); }
    virtual CmdResult Pull();
    virtual double GetTotalCost();
    // Null beyond the pins.
    virtual CPin* GetInput(int i) const;
    virtual CPin* GetOutput(int i) const;
    // 0 when the upstream form could not be written.
    virtual DWORD GetHash() const;
    virtual void SerializeUpstream(CArchive& ar) const;
    virtual void WriteGraphNode(CFile& file) const;
    virtual void GetLabel(CString& label) const { GetDescription(label); }
    virtual void GetDescription(CString&) const {}
    virtual void DisconnectAll();
    virtual bool Bypass();
    virtual bool Detach();
    virtual bool IsIdentity() const { return false; }
    virtual void OnOutputConfigChanged(CPin* output);
    virtual void OnOutputConfigChanged(int index);
    virtual void UpdateInputConfigs(int index);
    virtual CmdResult Execute() = 0;
    virtual bool UsesCache() const { return false; }
    virtual double GetOwnCost() const { return 0.0; }

    // The bytes the hash is made of, for telling apart commands whose hashes
    // collide; false when they could not be written.
    bool GetUpstreamForm(std::vector<BYTE>& bytes) const;

    CDataCache* FindCache() const;
    CDataCache* GetCache() const { return m_cache; }
    void SetCache(CDataCache* cache) { m_cache = cache; }
    CComposite* GetParent() const { return m_parent; }
    void SetParent(CComposite* parent) { m_parent = parent; }
    int GetOutputIndex(const CPin* pin) const;
    int GetInputIndex(const CPin* pin) const;
    void SetDataClass(CRuntimeClass* dataClass);
    void AddOutputPin();
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

protected:
    // The own part of Serialize, which subclasses that replace it may still call.
    void SerializeOwn(CArchive& ar);
    void DeletePins();

    CComposite* m_parent { nullptr };
    CDataCache* m_cache { nullptr };
    std::vector<CPin*> m_inputs;
    std::vector<CPin*> m_outputs;
    int m_id { -1 };
};

} // namespace QuarnAV::Cmd
