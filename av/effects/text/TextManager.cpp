/*
 * Makes the root that title stories hang on, and the factory that gives new text its default look.
 * Both depend on the resolution, so changing it means making both again, which loading does only
 * while the root holds no stories.
 */
#include "effects/text/TextManager.h"

#include "effects/text/TextFillAtt.h"
#include "engine/archive/PersistRef.h"
#include "engine/module/ProcessLocks.h"

#include <Story/Factory.h>
#include <Story/GlyphAtts.h>
#include <Story/Root.h>
#include <Story/Unit.h>

#include <afxmt.h>

namespace QuarnAV {

namespace {

constexpr LONG kTextManagerSchema = 10;

// New title text: 24-point Arial in white.
class CTitleFactory final : public Story::CFactory
{
public:
    explicit CTitleFactory(int dpi) : m_dpi(dpi) {}

    Story::CColorAtt* MakeColorAtt(COLORREF colour) const override { return new CTextFillAtt(colour); }

    void SetDefaultAtts(Story::CGlyphAtts& atts) const override
    {
        atts.SetFace(CString(L"Arial"));
        // A point is 1/72 inch: at 72000 units per inch, 72000 * 24 / 72 gives 24000. The long
        // long factor keeps the product from overflowing an int.
        atts.SetInt(Story::GlyphIntSize, int(m_dpi * 24LL / 72));
        atts.SetInt(Story::GlyphIntWeight, FW_NORMAL);
        Kernel::CPtr<Story::CColorAtt> colour(MakeColorAtt(RGB(255, 255, 255)));
        colour->MakeImmutable();
        atts.SetColorAtt(colour);
    }

private:
    int m_dpi;
};

} // namespace

CTextManager::CTextManager(int dpi) : m_dpi(dpi > 0 ? dpi : 72000) { MakeRoot(); }

CTextManager::~CTextManager() = default;

void CTextManager::MakeRoot()
{
    // The root was given a bare pointer to the factory, so it goes before its factory is replaced.
    m_root.reset();
    m_factory = std::make_unique<CTitleFactory>(m_dpi);
    m_root = std::make_unique<Story::CRoot>(m_factory.get(), Story::CUnit(m_dpi));
}

void CTextManager::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTextManagerSchema);
    if (ar.IsStoring()) {
        ar << LONG(m_dpi);
        return;
    }
    LONG dpi = 0;
    ar >> dpi;
    // Throws before the manager's resolution or root is touched.
    if (dpi <= 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    CSingleLock lock(&g_csStory, TRUE);
    if (dpi != m_dpi && m_root->GetStoryCount() == 0) {
        m_dpi = dpi;
        MakeRoot();
    }
}

} // namespace QuarnAV
