// The page hints of a spread, in order; copies share the hints.
#pragma once

#include "model/document/PageHint.h"

#include <Kernel/Ptr.h>

#include <vector>

class CPageHints
{
public:
    CPageHints() = default;
    CPageHints(const CPageHints&) = default;
    CPageHints& operator=(const CPageHints&) = default;
    virtual ~CPageHints() = default;

    int GetCount() const { return static_cast<int>(m_hints.size()); }
    CPageHint* GetAt(int index) const { return m_hints[index].Get(); }
    void Add(CPageHint* hint) { m_hints.emplace_back(hint); }
    void RemoveAt(int index) { m_hints.erase(m_hints.begin() + index); }
    void RemoveAll() { m_hints.clear(); }
    std::vector<Kernel::CPtr<CPageHint>>& GetHints() { return m_hints; }

    // Only when the draw flags (the older library's flag word) ask for hints.
    void Render(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags) const;
    // The first hint hit, -1 when none.
    int HitTest(const CPoint& point, const CSize& iconSize) const;
    virtual void Serialize(CArchive& ar);

    // The draw-flag bit that shows page hints.
    static constexpr DWORD kDrawHints = 0x40;

private:
    std::vector<Kernel::CPtr<CPageHint>> m_hints;
};
