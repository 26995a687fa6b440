/*
 * Keeps one slot of line, fill, transparency and text attributes for each kind of object, gives
 * them to objects and stores them in an archive. ApplyTo carries a slot to an object and TakeFrom
 * carries an object's look back; fills are held relative to the default control rectangle and
 * fitted to the object's box on the way out, and the reverse on the way in. The KindSelection slot
 * belongs to no kind of object: it mirrors the current selection, and RefreshFromSelection has to
 * rebuild it after the other slots are reset or loaded and when the selection's look changes.
 */
#include "model/defaults/ObjectDefaults.h"

#include "model/defaults/SynchroniseDefaultsTable.h"
#include "model/defaults/TextAtts.h"

#include "model/animation/SerializeUsedBitmapsVisitor.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/selection/Selection.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/Root.h>

#include <algorithm>
#include <vector>

// VERSIONABLE_SCHEMA keeps MFC from refusing an object stored under another schema number. The 14
// is the same as kDefaultsSchema, the newest layout Serialize knows.
IMPLEMENT_SERIAL(CObjectDefaults, CObject, VERSIONABLE_SCHEMA | 14)

namespace {

// Schema 11 has no chain parameter. Schema 12 adds it as an integer; 13 makes it a double, puts a
// bitmap block in front and adds a 3-D block behind a flag; 14 drops the flag and adds the brush
// style.
constexpr int kOldestDefaultsSchema = 11;
constexpr int kDefaultsSchema = 14;
// Serialize writes and checks this number but loops over KindCount, so the two must agree. A
// change of either makes records with the former count unreadable.
constexpr BYTE kKindCount = 5;
constexpr BYTE kDimensionStyleCount = 2;
constexpr double kDefaultLineWidth = 1000;
constexpr double kBrushWidth = 32000;
// The line end a new dimension line has at its end.
constexpr int kDimensionLineEnd = 48;
const wchar_t kDefaultsFileName[] = L"Object Defaults";
const wchar_t kDefaultsFolderValue[] = L"SettingsDir";

// Reads an object that the slot may own alone. An archive returns the same pointer for every
// reference to one object, so when AdoptFromArchive refuses, the slot takes a clone; two
// unique_ptrs on one object would delete it twice. A null object is an error here, as the slots
// are used without a null check.
template <class T> std::unique_ptr<T> ReadOwnedDefault(CArchive& ar)
{
    T* p = static_cast<T*>(ar.ReadObject(T::GetThisClass()));
    if (p == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    return std::unique_ptr<T>(p->AdoptFromArchive() ? p : static_cast<T*>(p->Clone()));
}

// The fields of a dimension style a new dimension line takes: its own
// style's class decides which units it accepts.
constexpr int kDimensionStyleFields = CDsBase::MaskPrecision | CDsBase::MaskUnits | CDsBase::MaskTextPosition;

// A stored dimension style; an empty slot (as older versions of the program
// wrote) reads as the built-in style.
std::unique_ptr<CDsBase> ReadDefaultDimensionStyle(CArchive& ar)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CDsBase));
    if (pObject == nullptr)
        return std::make_unique<CDsBase>();
    auto* pStyle = static_cast<CDsBase*>(pObject);
    // The archive keeps one object per reference: a second slot naming the
    // first's style gets its own copy.
    if (pStyle->IsOwned())
        return std::unique_ptr<CDsBase>(static_cast<CDsBase*>(pStyle->Clone()));
    pStyle->SetOwned(true);
    return std::unique_ptr<CDsBase>(pStyle);
}

// A slot the program keeps empty: only its null tag is read.
void SerializeEmptyDefaultsSlot(CArchive& ar)
{
    // MFC writes a null object as a single zero WORD, which is what the reading side expects. Any
    // other tag announces an object that nothing here can read, so loading stops instead of going
    // on at the wrong place in the archive.
    if (ar.IsStoring()) {
        ar.WriteObject(nullptr);
        return;
    }
    WORD tag = 0;
    ar >> tag;
    if (tag != 0)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
}

// A different count means a different number of slots follows, so the record is refused before any
// of them is read. When storing, the byte is simply the expected count.
void SerializeDefaultsCountByte(CArchive& ar, BYTE expected)
{
    BYTE count = expected;
    QCFF::Serialize(ar, count);
    if (count != expected)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
}

// The first filled object of a list, containers searched depth first.
const CFilledDo* FindFirstFilledOfList(const CDoContainer* pList)
{
    if (pList == nullptr)
        return nullptr;
    for (int i = 0; i < pList->GetCount(); ++i) {
        const CBaseDo* pObject = pList->GetAt(i);
        // A filled object is returned as soon as it is met, without looking inside it; a container
        // holding no filled object does not end the search, and the next item is tried.
        if (const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject))
            return pFilled;
        if (pObject != nullptr)
            if (const CFilledDo* pInner = FindFirstFilledOfList(pObject->GetContainer()))
                return pInner;
    }
    return nullptr;
}

// Works on a clone, so neither the stored default nor the object's own fill is touched. ApplyTo
// passes the control rectangle first and the box second, TakeFrom the other way round.
std::unique_ptr<QuarnGDI::CFill> FittedFill(const QuarnGDI::CFill& fill, const CRect& from, const CRect& to)
{
    std::unique_ptr<QuarnGDI::CFill> copy(fill.Clone());
    copy->Transform(from, to);
    return copy;
}

} // namespace

// Every slot gets real objects even without a document, because the other methods dereference them
// unchecked. With a document SetDefaults then replaces these neutral values; it asks for the story
// root and the selection, so the document must have both ready when it creates its defaults.
CObjectDefaults::CObjectDefaults(CVectrineDoc* pDoc) : CConfigurableFromFile(kDefaultsFileName), m_pDoc(pDoc)
{
    for (Slot& slot : m_slots) {
        slot.lineStyle = std::make_unique<QuarnGDI::CLineStyleNone>();
        slot.lineFill = std::make_unique<QuarnGDI::CFillSolid>();
        slot.fill = std::make_unique<QuarnGDI::CFillNone>();
        slot.transparency = std::make_unique<QuarnGDI::CTransparencyNone>();
    }
    for (int k = 0; k < KindCount; ++k)
        m_slots[k].text = MakeTextAtts(k);
    m_pBrushStyle = std::make_unique<QuarnGDI::CLineStyleStroke>(kBrushWidth);
    if (pDoc != nullptr)
        SetDefaults();
}

CObjectDefaults::~CObjectDefaults() = default;

std::unique_ptr<CTextAtts> CObjectDefaults::MakeTextAtts(int kind) const
{
    // Text in shapes and connectors flows in its frame; text objects and
    // dimension lines are artistic.
    const bool frameText = kind != KindText && kind != KindDimension;
    return std::make_unique<CTextAtts>(m_pDoc != nullptr ? &m_pDoc->GetStoryRoot() : nullptr, frameText);
}

void CObjectDefaults::SetTextAtts(int kind, const CTextAtts& atts)
{
    *m_slots[Clamp(kind)].text = atts;
}

// Dimension lines and connectors are recognised by class before IsText is asked, so they keep
// their own kinds whatever it answers. Null gives KindOther, and KindSelection is never returned.
int CObjectDefaults::GetKind(const CBaseDo* pObject)
{
    if (dynamic_cast<const CDimensionLineDo*>(pObject) != nullptr)
        return KindDimension;
    if (dynamic_cast<const CConnectorDo*>(pObject) != nullptr)
        return KindConnector;
    if (pObject != nullptr && pObject->IsText())
        return KindText;
    return KindOther;
}

CString CObjectDefaults::GetValueName() const
{
    return kDefaultsFolderValue;
}

void CObjectDefaults::SetDefaults()
{
    for (int k = 0; k < KindCount; ++k) {
        Slot& slot = m_slots[k];
        // Text and dimension lines start with a black fill, the other kinds with a white one.
        const bool dark = k == KindText || k == KindDimension;
        slot.fill = std::make_unique<QuarnGDI::CFillSolid>(dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
        slot.transparency = std::make_unique<QuarnGDI::CTransparencyNone>();
        slot.lineFill = std::make_unique<QuarnGDI::CFillSolid>();
        if (k == KindText) {
            slot.lineStyle = std::make_unique<QuarnGDI::CLineStyleNone>();
        } else {
            auto style = std::make_unique<QuarnGDI::CLineStyleSolid>(kDefaultLineWidth);
            style->SetIsInternalEnds(true);
            if (k == KindDimension)
                style->SetFinishLineEnd(kDimensionLineEnd);
            slot.lineStyle = std::move(style);
        }
        slot.text = MakeTextAtts(k);
        slot.on3d = 0;
    }
    for (auto& style : m_dimensionStyles)
        style = std::make_unique<CDsBase>();
    m_chainParameter = kDefaultChainParameter;
    m_pBrushStyle = std::make_unique<QuarnGDI::CLineStyleStroke>(kBrushWidth);
    // Has to come last: with no filled object or text selected, the KindSelection slot is copied
    // from the KindOther and KindText slots set above.
    RefreshFromSelection(false);
}

void CObjectDefaults::SetLineStyle(int kind, const QuarnGDI::CLineStyle& style, DWORD mask)
{
    Slot& slot = m_slots[Clamp(kind)];
    // SetMasked combines the old style with the masked fields of the new one, and reset lets the
    // old style go only after that result exists.
    slot.lineStyle.reset(QuarnGDI::CLineStyle::SetMasked(slot.lineStyle.get(), style, mask));
}

// The slot keeps its own clone, and the transform changes that clone only. Without a transform the
// fill is stored as given and must already lie in the default control rectangle, since ApplyTo
// maps it from there.
void CObjectDefaults::SetLineFill(int kind, const QuarnGDI::CFill& fill, const Q2DLtBase* pTransform)
{
    m_slots[Clamp(kind)].lineFill.reset(fill.Clone());
    if (pTransform != nullptr)
        m_slots[Clamp(kind)].lineFill->Transform(*pTransform);
}

void CObjectDefaults::SetFill(int kind, const QuarnGDI::CFill& fill, const Q2DLtBase* pTransform)
{
    m_slots[Clamp(kind)].fill.reset(fill.Clone());
    if (pTransform != nullptr)
        m_slots[Clamp(kind)].fill->Transform(*pTransform);
}

void CObjectDefaults::SetTransparency(int kind, const QuarnGDI::CFill& fill, const Q2DLtBase* pTransform)
{
    m_slots[Clamp(kind)].transparency.reset(fill.Clone());
    if (pTransform != nullptr)
        m_slots[Clamp(kind)].transparency->Transform(*pTransform);
}

void CObjectDefaults::SetDimensionStyle(int index, const CDsBase& style)
{
    // Index 0 is the first style and any other index the second. The second is the one ApplyTo
    // gives to dimension lines and SynchroniseFromSelection replaces.
    m_dimensionStyles[index == 0 ? 0 : 1].reset(static_cast<CDsBase*>(style.Clone()));
}

void CObjectDefaults::SetBrushLineStyle(const QuarnGDI::CLineStyle& style, DWORD mask)
{
    m_pBrushStyle.reset(QuarnGDI::CLineStyle::SetMasked(m_pBrushStyle.get(), style, mask));
}

// The loop takes in KindSelection as well, so the mirror of the selection shows the new style
// without a refresh. The brush style is kept apart and stays as it is.
void CObjectDefaults::SetLineStyleAll(const QuarnGDI::CLineStyle& style, DWORD mask)
{
    for (int k = 0; k < KindCount; ++k)
        SetLineStyle(k, style, mask);
}

void CObjectDefaults::SetLineFillAll(const QuarnGDI::CFill& fill)
{
    for (int k = 0; k < KindCount; ++k)
        SetLineFill(k, fill);
}

void CObjectDefaults::SetFillAll(const QuarnGDI::CFill& fill)
{
    for (int k = 0; k < KindCount; ++k)
        SetFill(k, fill);
}

void CObjectDefaults::SetTransparencyAll(const QuarnGDI::CFill& fill)
{
    for (int k = 0; k < KindCount; ++k)
        SetTransparency(k, fill);
}

void CObjectDefaults::SetTextFillAll(const QuarnGDI::CFill& fill)
{
    // One delta serves all kinds. It changes the fill of the text attributes and leaves the slots'
    // own fills alone.
    const Kernel::CPtr<Story::CGlyphAttsDelta> delta(MakeTextFillDelta(fill));
    for (int k = 0; k < KindCount; ++k)
        m_slots[k].text->ApplyGlyphDelta(*delta);
}

void CObjectDefaults::ApplyTo(CBaseDo* pObject, bool keepLine) const
{
    if (pObject == nullptr)
        return;
    const Slot& slot = m_slots[GetKind(pObject)];
    const CRect control = QuarnGDI::CFill::GetDefaultControlRect();
    const CRect& box = pObject->GetBoundsRect(0);
    pObject->SetLineFill(*FittedFill(*slot.lineFill, control, box));
    pObject->SetTransparency(*FittedFill(*slot.transparency, control, box));
    pObject->SetFill(*FittedFill(*slot.fill, control, box), false, true);
    const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject);
    // Read back from the object after SetFill, because the choice of line depends on it; an object
    // that is not a CFilledDo counts as having no fill. Take a default line of width 0: a filled
    // object with keepLine set gets it as it is, while an unfilled object, or a call without
    // keepLine, gets a solid line of width 1000 instead.
    const bool hasFill = pFilled != nullptr && !pFilled->GetFill(false, true).IsNone();
    const QuarnGDI::CLineStyle& style = *slot.lineStyle;
    // An object without a fill is never left without a line to be seen by.
    if ((!hasFill || !keepLine) && (style.IsNone() || style.GetWidth() <= 0)) {
        QuarnGDI::CLineStyleSolid solid(kDefaultLineWidth);
        pObject->SetLineStyle(solid, QuarnGDI::CLineStyle::MaskAll);
    } else {
        pObject->SetLineStyle(style, QuarnGDI::CLineStyle::MaskAll);
    }
    // A dimension line's text follows its style, not the text defaults.
    if (auto* pDimension = dynamic_cast<CDimensionLineDo*>(pObject))
        pDimension->SetStyle(*m_dimensionStyles[1], kDimensionStyleFields);
    else if (CTextAtt* pFrame = pObject->GetTextAtt())
        slot.text->ApplyTo(*pFrame);
}

void CObjectDefaults::TakeFrom(int kind, const CFilledDo& object, bool fill, bool lineFill, bool lineStyle,
                               bool transparency, bool textFill)
{
    Slot& slot = m_slots[Clamp(kind)];
    const CRect control = QuarnGDI::CFill::GetDefaultControlRect();
    const CRect& box = object.GetBoundsRect(0);
    if (fill)
        slot.fill = FittedFill(object.GetFill(textFill, true), box, control);
    if (lineFill)
        slot.lineFill = FittedFill(object.GetLineFill(), box, control);
    if (transparency)
        slot.transparency = FittedFill(object.GetTransparency(), box, control);
    // An object without a line style leaves the line defaults unchanged.
    if (lineStyle && object.GetLineStyle() != nullptr) {
        const QuarnGDI::CLineStyle& style = *object.GetLineStyle();
        // A stroke style goes to the one brush style shared by all kinds, and the slot of this
        // kind keeps the line style it had. This also happens when RefreshFromSelection calls in,
        // so selecting a brush stroke is enough to set the brush style.
        if (dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&style) != nullptr)
            SetBrushLineStyle(style, QuarnGDI::CLineStyle::MaskAll);
        else
            SetLineStyle(kind, style, QuarnGDI::CLineStyle::MaskAll);
    }
}

void CObjectDefaults::SynchroniseFromSelection(bool force)
{
    if (m_pDoc == nullptr)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() != 1)
        return;
    const CBaseDo* pObject = selection.GetAt(0);
    const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject);
    // The selected object must itself be filled: unlike RefreshFromSelection, this does not look
    // for a filled object inside a container. Web objects give nothing to the defaults.
    if (pFilled == nullptr || pObject->IsWebObject())
        return;
    const CSynchroniseDefaultsTable& table = CSynchroniseDefaultsTable::Instance();
    // Forcing takes every attribute; otherwise the table decides on each one separately.
    auto on = [&](int index) { return force || table.IsOn(index); };
    TakeFrom(GetKind(pObject), *pFilled, on(CSynchroniseDefaultsTable::FillColour),
             on(CSynchroniseDefaultsTable::LineColour), on(CSynchroniseDefaultsTable::LineStyle),
             on(CSynchroniseDefaultsTable::Transparency));
    if (const auto* pDimension = dynamic_cast<const CDimensionLineDo*>(pObject))
        if (on(CSynchroniseDefaultsTable::DimensionStyle))
            SetDimensionStyle(1, pDimension->GetStyle());
    if (CTextAtt* pFrame = pObject->GetTextAtt(); pFrame != nullptr && on(CSynchroniseDefaultsTable::TextAttributes))
        m_slots[GetKind(pObject)].text->TakeFrom(*pFrame);
    // Attributes taken over without force change the defaults in memory only; the request to save
    // them is made for a forced call.
    if (force)
        m_pDoc->SaveSettingsAsDefaultsIfEnabled();
}

void CObjectDefaults::RefreshFromSelection(bool text)
{
    // Kind 0's text: what the selected text objects share, or kind 1's.
    bool foundText = false;
    // A story being edited gives its selection's attributes.
    Story::CLayout* pEdited = m_pDoc != nullptr ? m_pDoc->GetStoryRoot().GetCurrentLayout() : nullptr;
    // The column count is checked first, since a layout without columns has no column 0 to lead to
    // a frame. In that case the selected text objects are used instead.
    CTextAtt* pEditedFrame =
        pEdited != nullptr && pEdited->GetColumnCount() > 0 ? CTextAtt::GetTextAttOfColumn(pEdited->GetColumn(0)) : nullptr;
    if (pEditedFrame != nullptr) {
        m_slots[KindSelection].text->TakeFromSelection(*pEditedFrame);
        foundText = true;
    } else if (m_pDoc != nullptr) {
        // The selection knows which of its objects have text, until they change.
        for (CBaseDo* pObject : m_pDoc->GetSelection().GetTextObjects()) {
            CTextAtt* pFrame = pObject->GetTextAtt();
            if (pFrame == nullptr)
                continue;
            // The first frame replaces what the slot held and later ones are merged into it. With
            // three frames that is one TakeFrom and two AddFrom; starting with AddFrom would mix
            // in the previous selection's attributes.
            if (foundText)
                m_slots[KindSelection].text->AddFrom(*pFrame);
            else
                m_slots[KindSelection].text->TakeFrom(*pFrame);
            foundText = true;
        }
    }
    // Without any text selected, the slot shows what a new text object would get.
    if (!foundText)
        *m_slots[KindSelection].text = *m_slots[KindText].text;
    const CFilledDo* pFirst = m_pDoc != nullptr ? FindFirstFilledOfList(&m_pDoc->GetSelection()) : nullptr;
    if (pFirst != nullptr) {
        // In a text context kind 0's fill is the text's own fill.
        TakeFrom(KindSelection, *pFirst, true, true, true, true, text);
        return;
    }
    const Slot& other = m_slots[KindOther];
    Slot& slot = m_slots[KindSelection];
    // Each slot owns its objects, so these are clones; a later change to KindSelection must not
    // reach KindOther.
    slot.fill.reset(other.fill->Clone());
    slot.lineFill.reset(other.lineFill->Clone());
    slot.transparency.reset(other.transparency->Clone());
    slot.lineStyle.reset(other.lineStyle->Clone());
}

void CObjectDefaults::OnHint(unsigned hint, bool textContext)
{
    // The bits add up to 0x844: hint 0x40 refreshes, hint 0x8 shares no bit and does not. A hint
    // of 0 could never pass the mask, hence its own test.
    constexpr unsigned kRefresh = 0x4 | 0x40 | 0x800;
    if (hint == 0 || (hint & kRefresh) != 0)
        RefreshFromSelection(textContext);
}

void CObjectDefaults::CollectBitmaps(CBitmapVisitor& visitor) const
{
    for (const Slot& slot : m_slots) {
        visitor.AddFill(slot.fill.get());
        visitor.AddFill(slot.lineFill.get());
        visitor.AddTransparency(slot.transparency.get());
    }
}

// Reads and writes in one sequence, so the order of the steps is the layout of the record and both
// directions must keep to it. Reading fills local variables only and moves them into the members
// at the end, once nothing is left to read.
void CObjectDefaults::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestDefaultsSchema, kDefaultsSchema);
    if (schema >= 13) {
        // The bitmaps stand ahead of the fills in the record, so when storing they must be
        // gathered from all slots before anything else is written.
        CSerializeUsedBitmapsVisitor bitmaps;
        if (ar.IsStoring())
            CollectBitmaps(bitmaps);
        bitmaps.Serialize(ar);
    }
    SerializeDefaultsCountByte(ar, kKindCount);
    // Read aside, so that a damaged record leaves the defaults as they were.
    Slot loaded[KindCount];
    // Remembers the text attributes already handed to a slot. If slots 1 and 3 name the same
    // object, slot 1 owns it and slot 3 gets a copy, so it is not deleted twice.
    std::vector<const CTextAtts*> textsRead;
    for (int k = 0; k < KindCount; ++k) {
        const Slot& slot = m_slots[k];
        if (ar.IsStoring()) {
            ar.WriteObject(slot.lineStyle.get());
            ar.WriteObject(slot.lineFill.get());
            ar.WriteObject(slot.fill.get());
            ar.WriteObject(slot.transparency.get());
        } else {
            loaded[k].lineStyle = ReadOwnedDefault<QuarnGDI::CLineStyle>(ar);
            loaded[k].lineFill = ReadOwnedDefault<QuarnGDI::CFill>(ar);
            loaded[k].fill = ReadOwnedDefault<QuarnGDI::CFill>(ar);
            loaded[k].transparency = ReadOwnedDefault<QuarnGDI::CFill>(ar);
        }
        if (ar.IsStoring()) {
            ar.WriteObject(slot.text.get());
        } else {
            // Earlier versions kept the slot empty: the built-in attributes.
            // A slot naming another's attributes gets its own copy.
            auto* pText = static_cast<CTextAtts*>(ar.ReadObject(RUNTIME_CLASS(CTextAtts)));
            if (pText == nullptr)
                loaded[k].text = MakeTextAtts(k);
            else if (std::find(textsRead.begin(), textsRead.end(), pText) != textsRead.end())
                loaded[k].text = std::make_unique<CTextAtts>(*pText);
            else
                loaded[k].text.reset(pText);
            textsRead.push_back(pText);
        }
        SerializeEmptyDefaultsSlot(ar);  // filter effects
    }
    SerializeDefaultsCountByte(ar, kDimensionStyleCount);
    std::unique_ptr<CDsBase> dimensionStyles[kDimensionStyleCount];
    for (int i = 0; i < kDimensionStyleCount; ++i) {
        if (ar.IsStoring())
            ar.WriteObject(m_dimensionStyles[i].get());
        else
            dimensionStyles[i] = ReadDefaultDimensionStyle(ar);
    }
    // Starts as the current value, which is what storing writes. On reading, schema 13 and later
    // replace it with a double, schema 12 with an integer, so 5 becomes 5.0, and schema 11 with
    // the built-in value.
    double chain = m_chainParameter;
    if (schema >= 13) {
        QCFF::Serialize(ar, chain);
    } else if (schema == 12) {
        int value = 0;
        QCFF::Serialize(ar, value);
        chain = value;
    } else {
        chain = kDefaultChainParameter;
    }
    // Schema 14 always has the 3-D block and no flag before it; schemas 11 and 12 have neither.
    // Schema 13 starts from false here and reads the flag below.
    bool has3d = ar.IsStoring() || schema >= 14;
    if (schema == 13) {
        // A record that ends here simply has no 3-D block.
        try {
            QCFF::Serialize(ar, has3d);
        } catch (CArchiveException* e) {
            // Only the end of the file is accepted as a missing flag; other archive errors go on
            // to the caller. An MFC exception caught by pointer and not thrown again has to be
            // deleted.
            if (e->m_cause != CArchiveException::endOfFile)
                throw;
            e->Delete();
            has3d = false;
        }
    }
    if (has3d) {
        for (int k = 0; k < KindCount; ++k) {
            bool on = m_slots[k].on3d != 0;
            QCFF::Serialize(ar, on);
            loaded[k].on3d = on ? 1 : 0;
            SerializeEmptyDefaultsSlot(ar);  // 3-D parameters
        }
    }
    // Stays null for records before schema 14, and the present brush style is then kept.
    std::unique_ptr<QuarnGDI::CLineStyle> brush;
    if (schema >= 14) {
        if (ar.IsStoring())
            ar.WriteObject(m_pBrushStyle.get());
        else
            brush = ReadOwnedDefault<QuarnGDI::CLineStyle>(ar);
    }
    // Storing must end here: the local slots are empty then, and moving them would wipe out the
    // defaults just written.
    if (ar.IsStoring())
        return;
    for (int k = 0; k < KindCount; ++k)
        m_slots[k] = std::move(loaded[k]);
    for (int i = 0; i < kDimensionStyleCount; ++i)
        m_dimensionStyles[i] = std::move(dimensionStyles[i]);
    m_chainParameter = chain;
    if (brush)
        m_pBrushStyle = std::move(brush);
    // The KindSelection slot is stored like the others, but the loaded one describes a former
    // selection, so it is rebuilt from what is selected now.
    RefreshFromSelection(false);
}
