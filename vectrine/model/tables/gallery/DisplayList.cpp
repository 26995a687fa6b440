/*
 * Keeps a chain's settings together with a list of drawing objects that it holds and hands out one
 * at a time for measuring and drawing. New elements come in through Insert, which checks an
 * object, moves it onto the origin and only then keeps it; Add and AddAll both end there. Loading
 * bypasses that check: the current form takes its elements as stored, while ReadOlder converts the
 * settings and centres the elements itself. Both ways gather the elements in a local vector and
 * swap it in last.
 */
#include "model/tables/gallery/DisplayList.h"
#include "Vectrine/ObjectsRes.h"

#include "model/bitmaps/BitmapVisitor.h"
#include "model/objects/BaseDo.h"
#include "model/objects/FilledDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/selection/SerializePtrVector.h"
#include "model/tables/legacy/ConvertOldColours.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <QuarnGDI/lines/LineStyleChain.h>

#include <afxwin.h>
#include <windows.h>

#include <cmath>
#include <optional>

using QuarnGDI::CChain;
// The archive's object schema stays at 10 for this class. The number that picks the layout, 10 to
// 14, is the one Serialize reads from the data itself.
IMPLEMENT_SERIAL(CDisplayList, CChain, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kOldestDisplayListSchema = 10;
// From 12 the older form starts with the seed; from 13 its colours are the
// later older form; 14 is the chain's own form.
constexpr int kFirstSeedSchema = 12;
constexpr int kFirstLateColourSchema = 13;
constexpr int kDisplayListSchema = 14;
constexpr double kHalfInch = 36000.0;
// The older form's lengths are twips.
int OlderListTwipsToUnits(int twips) { return ::MulDiv(twips, 72000, 1440); }

// Why an object may not become an element: the first thing found.
class CVCheckValidity : public CBitmapVisitor
{
public:
    // The base class's walk runs first and may report a bitmap through AddBitmap, so the object's
    // own type is looked at only when that walk found nothing. As each setter tests Found first,
    // at most one of the three flags ends up set.
    void VisitObject(CBaseDo* pObject) override
    {
        if (Found())
            return;
        CBitmapVisitor::VisitObject(pObject);
        if (Found())
            return;
        if (dynamic_cast<CConnectorDo*>(pObject) != nullptr)
            m_connector = true;
        else if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
                 pFilled != nullptr && dynamic_cast<const QuarnGDI::CLineStyleChain*>(pFilled->GetLineStyle()) != nullptr)
            m_chain = true;
    }
    void AddBitmap(CSharedBitmap*) override
    {
        if (!Found())
            m_bitmap = true;
    }
    bool Found() const { return m_connector || m_chain || m_bitmap; }

    bool m_connector { false };
    bool m_chain { false };
    bool m_bitmap { false };
};

// The older-colour scope of an older list's elements, opened only while
// loading and closed however reading ends.
class COldElementColours
{
public:
    // Schemas 10 to 12 pass true and 13 passes false. When storing, the optional stays empty and
    // no conversion scope is opened.
    COldElementColours(CArchive& ar, int schema)
    {
        if (ar.IsLoading())
            m_scope.emplace(nullptr, schema < kFirstLateColourSchema);
    }

private:
    std::optional<COldColourConversionScope> m_scope;
};

void CentreOnOrigin(CBaseDo& element)
{
    // The halves are taken in double so an odd sum keeps its half: bounds of 1000 to 4000 across
    // and 0 to 501 down give a centre of (2500, 250.5), and the element is shifted by its
    // negative.
    const CRect bounds = element.GetBoundsRect(2);
    const double cx = (bounds.left + bounds.right) / 2.0, cy = (bounds.top + bounds.bottom) / 2.0;
    element.Transform(Q2DLtGeneral(1, 0, -cx, 0, 1, -cy));
}

} // namespace

CDisplayList::CDisplayList() : CChain(kHalfInch) {}

// Every copy is made here. Elements are cloned, not shared, so moving or recolouring one list's
// drawings leaves the other's alone; a plain chain gives its settings and an empty list.
CDisplayList::CDisplayList(const CChain& chain) : CChain(chain)
{
    if (const auto* pList = dynamic_cast<const CDisplayList*>(&chain))
        for (const CBaseDoPtr& element : pList->m_elements)
            m_elements.emplace_back(element->Clone());
}

// The cast selects the constructor above; without it this one would delegate to itself.
CDisplayList::CDisplayList(const CDisplayList& other) : CDisplayList(static_cast<const CChain&>(other)) {}

CDisplayList::~CDisplayList() = default;

CBaseDo* CDisplayList::GetAt(int n) const
{
    return n >= 0 && n < GetCount() ? m_elements[static_cast<size_t>(n)].Get() : nullptr;
}

void CDisplayList::GetItemBounds(CRect& bounds, const Q2DLtGeneral& transform, int n) const
{
    bounds.SetRectEmpty();
    const CBaseDo* pElement = GetAt(n);
    if (pElement == nullptr)
        return;
    // All four corners are transformed, since under a rotation or skew any of them can become the
    // outermost one.
    const CRect r = pElement->GetBoundsRect(2);
    const Q2DDblPoint corners[4] = { { double(r.left), double(r.top) }, { double(r.right), double(r.top) },
                                     { double(r.right), double(r.bottom) }, { double(r.left), double(r.bottom) } };
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = transform.GetM11() * corners[i].x + transform.GetM12() * corners[i].y + transform.GetM13();
        const double y = transform.GetM21() * corners[i].x + transform.GetM22() * corners[i].y + transform.GetM23();
        // The first corner sets the extremes outright, so the initial zeros never widen the
        // result.
        left = i ? std::min(left, x) : x;
        right = i ? std::max(right, x) : x;
        top = i ? std::min(top, y) : y;
        bottom = i ? std::max(bottom, y) : y;
    }
    // Rounding goes outwards so that nothing drawn falls outside: edges at -12.5 and 12.5 become
    // -13 and 13.
    bounds.SetRect(int(std::floor(left)), int(std::floor(top)), int(std::ceil(right)), int(std::ceil(bottom)));
    bounds.NormalizeRect();
}

int CDisplayList::AcceptColourVisitor(QuarnGDI::CColourVisitor& visitor)
{
    for (const CBaseDoPtr& element : m_elements)
        element->AcceptAttributeVisitor(visitor);
    return GetCount();
}

void CDisplayList::RenderItem(QuarnGDI::CRenderContextStack* pStack, const Q2DLtGeneral& transform, int n) const
{
    CBaseDo* pElement = GetAt(n);
    if (pElement == nullptr)
        return;
    // The session is a named object so that it lasts until the function returns and the element is
    // drawn within it.
    QuarnGDI::CTransformSession placed(pStack, transform);
    pElement->RenderEffects(pStack);
}

// Null is refused silently; any other refusal waits on a message box, so this is not for use in a
// silent check.
bool CDisplayList::CheckElement(CBaseDo* pObject)
{
    if (pObject == nullptr)
        return false;
    CVCheckValidity check;
    check.VisitObject(pObject);
    UINT message = 0;
    if (check.m_connector)
        message = IDS_CHAIN_ELEMENT_CONNECTOR;
    else if (check.m_chain)
        message = IDS_CHAIN_ELEMENT_CHAIN_LINE;
    else if (check.m_bitmap)
        message = IDS_CHAIN_ELEMENT_BITMAP;
    if (message == 0)
        return true;
    AfxMessageBox(message, MB_OK);
    return false;
}

bool CDisplayList::Insert(int n, CBaseDo* pElement)
{
    // Held before the check, so that a refused object is let go on the early return as well.
    // AddAll counts on this for the clones it passes.
    const CBaseDoPtr held(pElement);
    if (!CheckElement(pElement))
        return false;
    // This moves the caller's own object, though only once it has been accepted. A caller whose
    // drawing must stay in place passes a clone.
    CentreOnOrigin(*pElement);
    // A position out of range is pulled in, not refused: in a list of three, -1 becomes 0 and 99
    // becomes 3.
    n = std::clamp(n, 0, GetCount());
    m_elements.insert(m_elements.begin() + n, held);
    return true;
}

bool CDisplayList::AddAll(const CBaseDoVector& objects)
{
    if (objects.empty())
        return false;
    // Copies added before a refusal stay in the list: if the second of three is refused, the first
    // is kept and the third is not tried.
    for (const CBaseDoPtr& object : objects)
        if (!object || !Add(object->Clone()))
            return false;
    return true;
}

void CDisplayList::RemoveAt(int n)
{
    if (n >= 0 && n < GetCount())
        m_elements.erase(m_elements.begin() + n);
}

void CDisplayList::RemoveAll() { m_elements.clear(); }

void CDisplayList::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestDisplayListSchema, kDisplayListSchema);
    if (ar.IsStoring()) {
        CChain::Serialize(ar);
        SerializePtrVector(ar, m_elements);
        return;
    }
    if (schema < kDisplayListSchema) {
        ReadOlder(ar, schema);
        return;
    }
    CChain::Serialize(ar);
    CBaseDoVector elements;
    SerializePtrVector(ar, elements);
    // Null entries are dropped because copying and colour visiting use each element without
    // testing it.
    std::erase_if(elements, [](const CBaseDoPtr& element) { return !element; });
    m_elements.swap(elements);
}

// Each call of word or real moves the stream on, so the order of the statements below is the file
// layout and cannot be rearranged.
void CDisplayList::ReadOlder(CArchive& ar, int schema)
{
    const bool switches = schema == kOldestDisplayListSchema;
    auto word = [&ar] {
        LONG value = 0;
        QCFF::SerializeAsDWord(ar, value);
        return static_cast<int>(value);
    };
    auto real = [&ar] {
        float value = 0;
        QCFF::Serialize(ar, value);
        return value;
    };
    // Rounds to the nearest: 0.29 held as a float is slightly less, and truncating would give 28,
    // not 29.
    auto hundredths = [](float degrees) { return static_cast<int>(std::lround(double(degrees) * 100)); };

    // The settings are collected in a separate chain and assigned after the last element is read,
    // so an exception on the way leaves this list unchanged.
    CChain settings(kHalfInch);
    settings.SetSeed(schema >= kFirstSeedSchema ? word() : 0);
    // 720 twips become 720 * 72000 / 1440 = 36000 units, the same distance as kHalfInch.
    settings.SetSpacing(OlderListTwipsToUnits(word()));
    settings.SetDabs(word());
    settings.SetOrderType(word());
    settings.SetRotation(hundredths(real()));
    int rotationIncrement = hundredths(real());
    // Only schema 10 stores on/off words, and the short circuit keeps later schemas from reading
    // one. Here the word follows its value; for the scale and offset below it comes first.
    if (switches && word() == 0)
        rotationIncrement = 0;
    settings.SetRotationIncrement(rotationIncrement);
    settings.SetIsFollowPath(word() != 0);
    settings.SetScale(word() * 0.01);
    const bool scaleSwitch = !switches || word() != 0;
    // Read even when the switch is off, to keep the stream in step.
    int scaleIncrement = word();
    if (!scaleSwitch)
        scaleIncrement = 0;
    // The increment is a factor, so none is 1.0, not 0: a stored 110 gives 1.1, a stored 0 gives
    // 1.0.
    settings.SetScaleIncrement(scaleIncrement != 0 ? scaleIncrement * 0.01 : 1.0);
    const bool offsetSwitch = !switches || word() != 0;
    int offset = word();
    if (!offsetSwitch)
        offset = 0;
    settings.SetOffset(OlderListTwipsToUnits(offset));
    settings.SetOffsetType(word());

    // Must be open before the first element is read, and it lasts until the function ends, by
    // return or exception.
    const COldElementColours colours(ar, schema);
    const int count = word();
    // Every element takes at least the two bytes of a null tag.
    if (count < 0 || ULONGLONG(count) > ar.GetAvailableBound() / 2)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    CBaseDoVector elements;
    for (int i = 0; i < count; ++i) {
        CBaseDo* pElement = nullptr;
        ar >> pElement;
        // Null entries are skipped, so the list can end up shorter than the stored count.
        if (pElement == nullptr)
            continue;
        elements.emplace_back(pElement);
        CentreOnOrigin(*pElement);
    }
    CChain::operator=(settings);
    m_elements.swap(elements);
}
