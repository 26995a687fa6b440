// A small note pinned at a point of a spread and shown as an icon of its
// kind.
#pragma once

#include <Kernel/RefCount.h>

#include <afx.h>
#include <atltypes.h>

class Q2DLtBase;
namespace QuarnGDI {
class CRenderContextStack;
}

class CPageHint : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CPageHint)
public:
    static constexpr int kKindCount = 4;

    CPageHint();
    CPageHint(const CPageHint& other);
    CPageHint* Clone() const { return new CPageHint(*this); }

    const CPoint& GetPoint() const { return m_point; }
    void SetPoint(int x, int y) { m_point = CPoint(x, y); }
    const CString& GetText() const { return m_strText; }
    void SetText(LPCWSTR text) { m_strText = text; }
    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }

    // Within the icon's rectangle from the point (right and bottom edges out).
    bool HitTest(const CPoint& point, const CSize& iconSize) const;
    void Transform(const Q2DLtBase& transform);
    // The application's icon of the kind; null for a kind outside 0..3.
    HICON GetIcon() const;
    void Render(QuarnGDI::CRenderContextStack& stack) const;
    void Serialize(CArchive& ar) override;

private:
    CPoint m_point;
    CString m_strText;
    int m_nKind { 0 };
};
