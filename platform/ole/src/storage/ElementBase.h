// What the storage and stream objects of a compound file share: the file,
// the node they work on, their mode, and whether they were reverted.
// Internal.
#pragma once
#include "Docfile.h"

namespace oleimpl {

class ElementBase {
public:
    // Registers with the file; the caller holds its lock.
    ElementBase(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, DWORD mode);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    // The node as the parent storage has it (a transacted storage works on
    // a copy of it).
    const Node *OpenedNode() const { return m_base ? m_base.get() : m_node.get(); }
    const Node *WorkingNode() const { return m_node.get(); }
    void MarkReverted() { m_bReverted = true; }
    bool IsReverted() const { return m_bReverted; }

protected:
    bool CanRead() const { return (m_mode & 3) != STGM_WRITE; }
    bool CanWrite() const { return (m_mode & 3) != STGM_READ; }

    std::shared_ptr<Docfile> m_doc;
    std::shared_ptr<Node> m_node;
    std::shared_ptr<Node> m_base;
    DWORD m_mode;
    bool m_bReverted = false;
};

} // namespace oleimpl
