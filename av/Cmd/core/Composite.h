// A command that owns a sub-graph. Its pins are composite pins whose inner
// sides join commands inside; pulling it pulls the commands that feed its
// outputs. A whole frame's graph is one composite.
#pragma once

#include "Cmd.h"

#include <Kernel/Ptr.h>

#include <map>

namespace QuarnAV::Cmd {

class CComposite : public CCmd
{
    DECLARE_SERIAL(CComposite)

public:
    CComposite();
    // Copies the commands with their ids, every connection inside and every
    // composite pin; no cache, no parent.
    CComposite(const CComposite& other);
    ~CComposite() override;

    void Serialize(CArchive& ar) override;
    CCmd* Clone() const override { return new CComposite(*this); }
    CCmdMemento* CreateMemento() override;
    void WriteGraphNode(CFile&) const override {}
    bool IsIdentity() const override;
    CmdResult Execute() override;
    double GetOwnCost() const override;

    // A negative id takes the next free one; false for a command that has a parent.
    virtual bool AddCommand(CCmd* cmd, int id = -1);
    virtual bool RemoveCommand(CCmd* cmd);
    virtual bool AddCompositeInput(CPin* innerInput);
    virtual bool AddCompositeOutput(CPin* innerOutput);
    virtual int GetCommandCount() const { return static_cast<int>(m_commands.size()); }
    virtual CCmd* GetCommand(int position) const;
    // Dissolves nested composites at any depth into this one.
    virtual bool DissolveNested();
    // Moves the sub-graph into the parent and joins the outside to the inside.
    virtual bool Dissolve();
    // The whole graph as Graphviz text.
    virtual void WriteGraph(CFile& file) const;
    // False when the file could not be written.
    virtual bool WriteGraphFile(LPCTSTR path) const;
    // Writes <name>.dot ("Graph" without a name) into folder, or into the
    // per-user area's "Graphs" folder, and has dot draw <name>.png beside it.
    // A name with a path in it is refused; false when the text could not be
    // written (nothing is started then) or the picture was not drawn.
    bool DumpGraph(LPCTSTR name = nullptr, LPCTSTR folder = nullptr) const;

    int IndexOf(const CCmd* cmd) const;
    CCmd* GetCommandById(int id) const;
    CPin* GetInnerInputPin(int i) const;
    CPin* GetInnerOutputPin(int i) const;

private:
    void RebuildIndex();
    // The composite pin whose inner side is pin, among inputs or outputs.
    static CPin* InnerPeer(CPin* compPin);

    std::vector<Kernel::CPtr<CCmd>> m_commands;
    int m_nextId { 0 };
    std::map<int, int> m_index;
};

} // namespace QuarnAV::Cmd
