// CToolManager: the tools of one view, in creation order. It owns them and
// finds one by its exact run-time class.
#pragma once

#include <afx.h>

#include <vector>

template <typename T> class CToolManager
{
public:
    CToolManager() = default;
    ~CToolManager() { RemoveAll(); }
    CToolManager(const CToolManager&) = delete;
    CToolManager& operator=(const CToolManager&) = delete;

    void Add(T* pTool) { m_tools.push_back(pTool); }
    int GetCount() const { return static_cast<int>(m_tools.size()); }
    T* GetAt(int index) const { return m_tools[static_cast<size_t>(index)]; }
    void RemoveAll()
    {
        for (T* pTool : m_tools)
            delete pTool;
        m_tools.clear();
    }
    // The first tool whose run-time class is exactly the one given.
    T* FindTool(const CRuntimeClass* pClass) const
    {
        for (T* pTool : m_tools)
            if (pTool != nullptr && pTool->GetRuntimeClass() == pClass)
                return pTool;
        return nullptr;
    }

private:
    std::vector<T*> m_tools;
};
