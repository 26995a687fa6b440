/*
 * Gathers the distinct colours used by fills, each as an owned clone. AddFill sends a visitor
 * through a fill, and the visitor passes what it finds to AddColour, which drops repeats and
 * tracks the darkest. TakeUsedColours hands the list and its ownership to the caller and leaves
 * the object empty.
 */
#include <QuarnGDI/contexts/DrawModeColourCount.h>

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourVisitor.h>
#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/colour/RefColour.h>
#include <QuarnGDI/colour/RegistrationColour.h>
#include <QuarnGDI/fills/Fill.h>

#include <memory>

namespace QuarnGDI {

namespace {

class CCollector : public CColourVisitor {
public:
    explicit CCollector(CDrawModeColourCount &mode) : m_mode(mode) {}
    void VisitRGBColour(CRGBColour *p) override { Add(p); }
    void VisitCMYKColour(CCMYKColour *p) override { Add(p); }
    void VisitMonoColour(CMonoColour *p) override { Add(p); }
    void VisitRegistrationColour(CRegistrationColour *p) override { Add(p); }
    void VisitRefColour(CRefColour *p) override
    {
        const CColour *base = p ? p->GetBase() : nullptr;
        if (base == nullptr) return;
        // A reference colour is counted as its base colour with both tints combined and the
        // reference's display name. AddColour clones again, so this copy is temporary.
        std::unique_ptr<CColour> own(base->Clone());
        own->SetTint(CColour::CombineTints(base->GetTint(), p->GetTint()));
        own->SetName(p->GetDisplayName());
        m_mode.AddColour(*own);
    }

private:
    void Add(const CColour *p)
    {
        if (p) m_mode.AddColour(*p);
    }
    CDrawModeColourCount &m_mode;
};

// Weighted brightness without dividing by 100, as the values are only compared: pure green gives
// 15045, red 7650 and blue 2805.
int Lightness(COLORREF c)
{
    return 30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c);
}

}  // namespace

CDrawModeColourCount::CDrawModeColourCount(bool findDarkest) : m_findDarkest(findDarkest) {}

CDrawModeColourCount::~CDrawModeColourCount()
{
    for (CColour *p : m_colours) delete p;
}

void CDrawModeColourCount::AddFill(const CFill &fill)
{
    if (fill.IsNone() || fill.IsTransparency()) return;
    CCollector collector(*this);
    // The collector only reads the colours it visits.
    const_cast<CFill &>(fill).Accept(collector);
}

void CDrawModeColourCount::AddColour(const CColour &colour)
{
    for (const CColour *p : m_colours)
        if (p->EqualColourValue(colour)) return;
    m_colours.push_back(colour.Clone());
    const int index = static_cast<int>(m_colours.size()) - 1;
    // The strict comparison keeps the earlier of two equally dark colours.
    if (m_darkest < 0 || Lightness(colour.GetRGB()) < Lightness(m_colours[m_darkest]->GetRGB())) m_darkest = index;
}

// The colour stays owned by this object; an index out of range gives null.
const CColour *CDrawModeColourCount::GetUsedColour(int i) const
{
    return i >= 0 && i < GetUsedCount() ? m_colours[i] : nullptr;
}

std::vector<CColour *> CDrawModeColourCount::TakeUsedColours()
{
    std::vector<CColour *> out;
    out.swap(m_colours);
    // Index 0 is already in front, so only later ones move. With the darkest at 2, the order A, B,
    // C becomes C, A, B.
    if (m_findDarkest && m_darkest > 0) {
        CColour *darkest = out[m_darkest];
        out.erase(out.begin() + m_darkest);
        out.insert(out.begin(), darkest);
    }
    m_darkest = -1;
    return out;
}

}  // namespace QuarnGDI
