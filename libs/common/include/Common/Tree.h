// An intrusive tree: each node knows its parent, its first and last child and
// its two siblings. T derives from QCTree<T>. A node owns its children:
// deleting it deletes its whole subtree. Appending or inserting a node that has
// a parent detaches it first, so a node is never in two places.
#pragma once

template <class T>
class QCTree
{
public:
    QCTree() = default;
    QCTree(const QCTree&) = delete;
    QCTree& operator=(const QCTree&) = delete;
    virtual ~QCTree()
    {
        while (m_firstChild)
            delete m_firstChild->Self();
        Detach();
    }

    T* GetParent() const { return m_parent; }
    T* GetFirstChild() const { return m_firstChild; }
    T* GetLastChild() const { return m_lastChild; }
    T* GetPrevSibling() const { return m_prev; }
    T* GetNextSibling() const { return m_next; }
    bool HasChildren() const { return m_firstChild != nullptr; }
    int GetChildCount() const
    {
        int count = 0;
        for (T* child = m_firstChild; child; child = child->m_next)
            ++count;
        return count;
    }
    // The child at the position, or null.
    T* GetChild(int index) const
    {
        T* child = m_firstChild;
        for (; child && index > 0; --index)
            child = child->m_next;
        return index == 0 ? child : nullptr;
    }

    // True for this node itself and every node above it.
    virtual bool IsAncestorOf(const T* node) const
    {
        for (const QCTree* at = node; at; at = at->m_parent)
            if (at == this)
                return true;
        return false;
    }
    virtual void AppendChild(T* child)
    {
        child->Detach();
        child->m_parent = Self();
        child->m_prev = m_lastChild;
        if (m_lastChild)
            m_lastChild->m_next = child;
        else
            m_firstChild = child;
        m_lastChild = child;
    }
    virtual void PrependChild(T* child)
    {
        child->Detach();
        child->m_parent = Self();
        child->m_next = m_firstChild;
        if (m_firstChild)
            m_firstChild->m_prev = child;
        else
            m_lastChild = child;
        m_firstChild = child;
    }
    // node becomes this node's previous sibling; nothing for a node without a parent.
    virtual void InsertBefore(T* node)
    {
        if (!m_parent || node == Self())
            return;
        node->Detach();
        node->m_parent = m_parent;
        node->m_next = Self();
        node->m_prev = m_prev;
        if (m_prev)
            m_prev->m_next = node;
        else
            m_parent->m_firstChild = node;
        m_prev = node;
    }
    virtual void InsertAfter(T* node)
    {
        if (!m_parent || node == Self())
            return;
        node->Detach();
        node->m_parent = m_parent;
        node->m_prev = Self();
        node->m_next = m_next;
        if (m_next)
            m_next->m_prev = node;
        else
            m_parent->m_lastChild = node;
        m_next = node;
    }
    // Takes the node out of its parent's children (or out of its row of
    // siblings without a parent); its own children stay with it.
    virtual void Detach()
    {
        if (m_parent) {
            if (!m_prev)
                m_parent->m_firstChild = m_next;
            if (!m_next)
                m_parent->m_lastChild = m_prev;
        }
        if (m_prev)
            m_prev->m_next = m_next;
        if (m_next)
            m_next->m_prev = m_prev;
        m_parent = m_prev = m_next = nullptr;
    }

    // The same tree under the names the template and preset code uses. Each
    // insertion does nothing when the node is this one or lies below it.
    T* GetChild() const { return m_firstChild; }
    T* GetLeftSibling() const { return m_prev; }
    T* GetRightSibling() const { return m_next; }
    // True when node lies above this one (not for the node itself).
    bool IsChildOf(const T* node) const { return m_parent && node && node->IsAncestorOf(m_parent); }
    // True when this node lies above node.
    bool IsParentOf(const T* node) const { return node && node != Self() && IsAncestorOf(node); }
    T* Top()
    {
        T* at = Self();
        while (at->m_parent)
            at = at->m_parent;
        return at;
    }
    T* GetTopLevelParent() { return Top(); }
    T* Leftmost()
    {
        T* at = Self();
        while (at->m_prev)
            at = at->m_prev;
        return at;
    }
    T* Rightmost()
    {
        T* at = Self();
        while (at->m_next)
            at = at->m_next;
        return at;
    }
    void AddChild(T* node)
    {
        if (Refuses(node))
            return;
        AppendChild(node);
    }
    void Add1stChild(T* node)
    {
        if (Refuses(node))
            return;
        PrependChild(node);
    }
    // At the far left of this node's row; the parent's first child when there is a parent.
    void AddLsibling(T* node)
    {
        if (Refuses(node))
            return;
        Leftmost()->InsertLsibling(node);
    }
    // At the far right of this node's row.
    void AddRsibling(T* node)
    {
        if (Refuses(node))
            return;
        Rightmost()->InsertRsibling(node);
    }
    // Immediately left of this node, with this node's parent (null included).
    void InsertLsibling(T* node)
    {
        if (Refuses(node))
            return;
        node->Detach();
        node->m_parent = m_parent;
        node->m_next = Self();
        node->m_prev = m_prev;
        if (m_prev)
            m_prev->m_next = node;
        else if (m_parent)
            m_parent->m_firstChild = node;
        m_prev = node;
    }
    // Immediately right of this node, with this node's parent (null included).
    void InsertRsibling(T* node)
    {
        if (Refuses(node))
            return;
        node->Detach();
        node->m_parent = m_parent;
        node->m_prev = Self();
        node->m_next = m_next;
        if (m_next)
            m_next->m_prev = node;
        else if (m_parent)
            m_parent->m_lastChild = node;
        m_next = node;
    }
    void DeleteChildren()
    {
        while (m_firstChild)
            delete m_firstChild->Self();
    }

protected:
    bool Refuses(const T* node) const { return !node || node == Self() || IsAncestorOf(node); }
    T* Self() { return static_cast<T*>(this); }
    const T* Self() const { return static_cast<const T*>(this); }

private:
    T* m_parent { nullptr };
    T* m_firstChild { nullptr };
    T* m_lastChild { nullptr };
    T* m_prev { nullptr };
    T* m_next { nullptr };
};
