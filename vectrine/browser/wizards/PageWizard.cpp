/*
 * Builds a design from a wizard file and puts it into the user's document. BuildDesign opens the
 * file as a scratch document, and Build walks its objects from the children up, replacing texts by
 * their template values and altering objects whose names list database fields. Record 0 of the
 * database holds the template values and record 1 the answers, so Init must come first.
 * PlaceDesign then replaces a selected decoration, starts a placing, adds the design at a point or
 * lays it on the paper layer. Animation files take another path and become the user's document
 * itself.
 */
#include "browser/wizards/PageWizard.h"

#include "browser/ClipartBrowser.h"
#include "browser/VNTemplate.h"
#include "browser/wizards/PlaceablePageWiz.h"
#include "importexport/FilterRegistry.h"
#include "model/base/ParseStringList.h"
#include "model/base/VersionString.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Page.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/file/SummaryInfo.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/objects/metafile/PictureFile.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/pictures/GdiFile.h"
#include "model/selection/Selection.h"
#include "model/settings/FileName.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsLayers.h"
#include "model/undo/UndoRem.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"

#include "Vectrine/AppRes.h"
#include "Vectrine/PagesRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/resource.h"
#include "Vectrine/WizardsRes.h"

#include <Common/ResString.h>
#include <Q2DEnvelopeStyles.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

// ApplyPicture compares an answer with this exact text, and on a match uses the current selection
// where it would otherwise open a picture file.
const wchar_t* const CPageWizard::SelectionMarker = L"\\\\\\\\<<Selection>>";

namespace {

constexpr LPCTSTR kTokenSeparators = L", \t\n\r";


// A dot counts only after the last slash, so a folder name with a dot gives no extension: in
// "a.b\file" the dot is at 1 and the slash at 3. With neither, both are -1 and the result is
// empty.
CString FileExtension(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return dot > slash ? path.Mid(dot + 1) : CString();
}

// The largest rectangle of the size's proportions centred in the target.
CRect FitToAspect(const CSize& size, const CRect& target)
{
    // An empty size has no proportions and would divide by zero, so it takes the whole target.
    // Otherwise the smaller scale wins: 200 by 100 in a 100 by 100 target scales by 0.5 to 100 by
    // 50, with 25 left above and below.
    if (size.cx <= 0 || size.cy <= 0)
        return target;
    const double scale = std::min(static_cast<double>(target.Width()) / size.cx, static_cast<double>(target.Height()) / size.cy);
    const int width = static_cast<int>(size.cx * scale), height = static_cast<int>(size.cy * scale);
    const int left = target.left + (target.Width() - width) / 2, top = target.top + (target.Height() - height) / 2;
    return CRect(left, top, left + width, top + height);
}

// Gives the object as a container when it is of this kind, else null; a null object gives null
// too.
CContainerDo* AsDecoration(CBaseDo* pObject, int kind)
{
    auto* pContainer = dynamic_cast<CContainerDo*>(pObject);
    return pContainer != nullptr && pContainer->GetKind() == kind ? pContainer : nullptr;
}

CLayer* FindPaperLayer(CSpread* pSpread)
{
    return pSpread != nullptr ? pSpread->FindLayerByName(QCResString(IDS_LAYER_PAPER)) : nullptr;
}

int CurrentSpread(CVectrineView* pView) { return pView != nullptr ? pView->GetCurrentSpreadIndex() : 0; }

// Replaces the template value by the answer wherever it stands in the
// story, in the attributes of its first character. True when it stood there.
bool ReplaceInStory(Story::CStory& story, const CString& value, const CString& answer)
{
    CString wanted = value;
    // Line ends become single carriage returns, so that a CR LF pair in the template value is
    // compared with one story character, not two.
    wanted.Replace(L"\r\n", L"\r");
    wanted.Replace(L'\n', L'\r');
    CString replacement = answer;
    replacement.Remove(L'\r');
    const int length = wanted.GetLength();
    bool replaced = false;
    // An empty value would match everywhere, hence the test of length. The glyph count is asked
    // again each time round because the replacements change it.
    for (int glyph = 0; length > 0 && glyph + length <= story.GetClientGlyphCount();) {
        int k = 0;
        while (k < length && story.GetChar(glyph + k) == wanted[k])
            ++k;
        if (k < length) {
            ++glyph;
            continue;
        }
        // The attributes are copied before the deletion takes away the character they belong to.
        Kernel::CPtr<Story::CGlyphAtts> atts(new Story::CGlyphAtts(story.GetGlyphAtts(glyph)));
        story.Delete(glyph, glyph + length);
        if (!replacement.IsEmpty())
            story.Insert(glyph, replacement, *atts);
        // Goes on after the inserted answer, so a value contained in its own answer is not found
        // again: replacing A by AA moves on by 2 instead of growing the text without end.
        glyph += replacement.GetLength();
        replaced = true;
    }
    return replaced;
}

// A bitmap fill takes over the tiling of a bitmap fill the object has;
// otherwise one tile, the bitmap's pixels at the view's zoom, is centred on
// the object. False when there is no tile to lay (no picture or no view).
bool TileBitmapFill(QuarnGDI::CFillBitmap& fill, const QuarnGDI::CFill& present, const CRect& bounds, CVectrineView* pView)
{
    // The control points carry size, place and tiling, so copying them lets the new bitmap lie
    // where the old one did.
    if (dynamic_cast<const QuarnGDI::CFillBitmap*>(&present) != nullptr) {
        QuarnGDI::CDblPoints points;
        present.GetControls(points);
        fill.SetControls(points);
        return true;
    }
    const QuarnGDI::CLtBitmap* pBitmap = fill.GetBitmap();
    if (pBitmap == nullptr || pView == nullptr)
        return false;
    // The zoom becomes a whole percentage for MulDiv: at a zoom of 1.5 a bitmap 200 pixels wide
    // makes a tile of 300 device pixels, which is then turned into spread units.
    const int zoom = static_cast<int>(std::lround(pView->GetZoom() * 100.0));
    SIZE tile { ::MulDiv(pBitmap->Width(), zoom, 100), ::MulDiv(pBitmap->Height(), zoom, 100) };
    pView->GetDeviceToSpreadTransform(CurrentSpread(pView)).ApplyTo(tile);
    // The transform may flip an axis and leave a negative size, so the absolute value is halved. A
    // zero half gives no tile, and ApplyFill then maps the fill onto the object's bounds instead.
    const double halfWidth = std::abs(tile.cx) / 2.0, halfHeight = std::abs(tile.cy) / 2.0;
    if (halfWidth <= 0 || halfHeight <= 0)
        return false;
    const Q2DDblPoint centre((bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0);
    fill.SetControlsForTiling(centre, Q2DDblPoint(centre.x + halfWidth, centre.y), Q2DDblPoint(centre.x, centre.y - halfHeight));
    return true;
}

} // namespace

CPageWizard::CPageWizard() = default;

CPageWizard::~CPageWizard() = default;

void CPageWizard::Init(CVectrineDoc* pDoc, CVectrineView* pView, CDatabase* pDatabase, CSelection* pSelection,
                       const CString* pName)
{
    // m_pDoc is the document being built and changes during BuildDesign; m_pUserDoc stays the one
    // that receives the design.
    m_pDoc = m_pUserDoc = pDoc;
    m_pView = pView;
    m_pDatabase = pDatabase;
    m_pSelection = pSelection;
    m_pName = pName;
    // Points into the database, which must therefore outlive the building. With fewer than two
    // records there are no answers, and both named fields and texts are left as the template has
    // them.
    m_pAnswers = pDatabase != nullptr && pDatabase->GetRecordCount() >= 2 ? &pDatabase->GetRecord(1) : nullptr;
}

// A field's definition is a delimited text: part 0 is the type, part 1 the name that objects refer
// to, part 2 the option letters.
CString CPageWizard::FieldType(int field) const { return m_pDatabase->GetField(field).GetDelimitedField(0); }

CString CPageWizard::FieldOptions(int field) const { return m_pDatabase->GetField(field).GetDelimitedField(2); }

// A missing record or one too short gives an empty answer, which WizardAnswerNumber reads as 0.
CString CPageWizard::Answer(int field) const
{
    return m_pAnswers != nullptr && field < m_pAnswers->GetCount() ? m_pAnswers->GetStringCopyAt(field) : CString();
}

void CPageWizard::Build()
{
    if (m_pDoc == nullptr)
        return;
    // All changes of the walk fall into one command group of m_pDoc, whether that is the scratch
    // document or the user's.
    m_pDoc->OpenCmdGroup();
    VisitDocument(m_pDoc);
    m_pDoc->BroadcastHint(0);
    m_pDoc->CloseCmdGroup();
}

void CPageWizard::VisitSpread(CSpread* pSpread)
{
    m_spreadIndex = -1;
    for (int i = 0; m_pDoc != nullptr && i < m_pDoc->GetSpreadCount(); ++i)
        if (m_pDoc->GetSpread(i) == pSpread)
            m_spreadIndex = i;
    CObjectVisitor::VisitSpread(pSpread);
}

void CPageWizard::VisitLayer(CLayer* pLayer)
{
    m_layer = pLayer;
    // Visiting can remove or replace the object, so the walk goes from the end, where a removal
    // doesn't move the items still to come. The count is checked again in case more than one went.
    for (int i = pLayer->GetCount() - 1; i >= 0; --i)
        if (i < pLayer->GetCount())
            VisitObject(pLayer->GetItem(i), pLayer);
    m_layer = nullptr;
}

CBaseDoPtr CPageWizard::VisitObject(CBaseDo* pObject, CDoContainer* pContainer)
{
    // Holds a reference, since the steps below may take the object out of its container.
    CBaseDoPtr object(pObject);
    // Children come first, so that a group is handled with its contents already filled in, and a
    // child swapped in for another is already there when the parent's own fields are applied.
    if (CDoContainer* pChildren = pObject->GetContainer())
        for (int i = pChildren->GetCount() - 1; i >= 0; --i)
            if (i < pChildren->GetCount())
                VisitObject(pChildren->GetAt(i), pChildren);
    if (dynamic_cast<CArtTextDo*>(pObject) != nullptr)
        ReplaceText(pObject, pContainer);
    if (m_pAnswers != nullptr) {
        // The object's name is a list of field names: "Logo, Tint" applies the field Logo and then
        // Tint, in any letter case. Each field works on what the one before returned, so an
        // envelope put on by the first is what the second sees; null ends both loops.
        CParseStringList tokens(pObject->GetName(), kTokenSeparators);
        while (object != nullptr && !tokens.AtEnd()) {
            const CString token = tokens.NextToken();
            if (token.IsEmpty())
                continue;
            for (int field = 0; object != nullptr && field < m_pDatabase->GetFieldCount(); ++field)
                if (m_pDatabase->GetField(field).GetDelimitedField(1).CompareNoCase(token) == 0)
                    object = ApplyField(field, object.Get(), pContainer);
        }
    }
    if (object != nullptr) {
        // An object left without substance, such as a text whose answer was empty, is taken out of
        // the design.
        if (object->IsDegenerate()) {
            const int index = pContainer != nullptr ? pContainer->IndexOf(object.Get()) : -1;
            if (index >= 0)
                pContainer->RemoveAt(index);
            return nullptr;
        }
        // The name has served as a list of fields and doesn't go on into the finished design.
        object->SetName(CString());
    }
    return object;
}

// Carries out one field on one object and returns what now stands in its place, or null when it
// was removed. The caller must go on with the result, not with pObject. Types not handled here,
// among them the T and S that ReplaceText takes, return the object unchanged.
CBaseDoPtr CPageWizard::ApplyField(int field, CBaseDo* pObject, CDoContainer* pContainer)
{
    const CString type = FieldType(field);
    if (type == L"P" || type == L"PF")
        return ApplyPicture(field, pObject, pContainer);
    if (type == L"E")
        return ApplyEnvelope(field, pObject, pContainer);
    if (type == L"I") {
        // The answer is clamped to 0 to 100 and then turned round: 30 passes 70 to AdjustShade,
        // and 100 passes 0.
        pObject->AdjustShade(100 - std::clamp(WizardAnswerNumber(Answer(field)), 0, 100));
        return pObject;
    }
    if (type == L"C") {
        pObject->SetShade(std::clamp(WizardAnswerNumber(Answer(field)), -100, 100));
        return pObject;
    }
    if (type == L"O") {
        // An answer of 0, or one without a number, removes the object; any other number keeps it.
        if (WizardAnswerNumber(Answer(field)) != 0)
            return pObject;
        const int index = pContainer != nullptr ? pContainer->IndexOf(pObject) : -1;
        if (index >= 0)
            pContainer->RemoveAt(index);
        return nullptr;
    }
    if (type == L"F")
        return ApplyFill(field, pObject);
    return pObject;
}

// Puts a picture or the selection where the template object stands, with its position in the
// container, its rotation and, through FitObject, its bounds. The template object is removed
// before the picture is known, so an answer that yields no picture leaves a gap and returns null.
CBaseDoPtr CPageWizard::ApplyPicture(int field, CBaseDo* pObject, CDoContainer* pContainer)
{
    CBaseDoPtr keep(pObject);
    const int index = pContainer != nullptr ? pContainer->IndexOf(pObject) : -1;
    const CRect bounds = pObject->GetBoundsRect(0);
    const int angle = pObject->GetRotation();
    if (index >= 0)
        pContainer->RemoveAt(index);

    CBaseDoPtr replacement;
    const CString answer = Answer(field);
    if (answer == SelectionMarker) {
        // One selected object is cloned as it is; several are cloned into a new group, so that a
        // single object takes the place either way. The user's own objects stay where they are.
        if (m_pSelection != nullptr && m_pSelection->GetCount() == 1) {
            replacement = m_pSelection->GetItem(0)->Clone();
        } else if (m_pSelection != nullptr && m_pSelection->GetCount() > 1) {
            Kernel::CPtr<CGroupDo> group(new CGroupDo);
            for (int i = 0; i < m_pSelection->GetCount(); ++i) {
                CBaseDoPtr copy(m_pSelection->GetItem(i)->Clone());
                group->Add(copy.Get());
            }
            group->OnChildrenChanged();
            replacement = group.Get();
        }
    } else if (!answer.IsEmpty()) {
        // A path stored in the wizard file is opened only when it is a
        // regular file under the size bound that holds a picture by its
        // signature, as for every picture a document names.
        std::vector<BYTE> bytes;
        bool alpha = false;
        CGdiFile* pPicture = nullptr;
        if (ReadPictureFileBytes(answer, bytes, alpha) && GetFilterRegistry().ImportFile(answer, pPicture) &&
            pPicture != nullptr) {
            // Takes ownership of the imported picture, so it is deleted at the end of this block,
            // once its objects have been made.
            std::unique_ptr<CGdiFile> picture(pPicture);
            CBaseDoVector objects;
            Story::CRoot* pRoot = m_pDoc != nullptr ? &m_pDoc->GetStoryRoot() : nullptr;
            ImportGdiFile(objects, picture->GetBounds(), picture.get(), pRoot);
            // A picture that yields no objects counts as none.
            if (!objects.empty())
                replacement = new CGroupDo(objects, CContainerDo::KindGroup);
        }
    }
    if (replacement == nullptr)
        return nullptr;
    if (angle != 0) {
        const CPoint centre = replacement->GetBoundsRect(0).CenterPoint();
        // Turns about the picture's own centre: the centre is moved to the origin, the rotation
        // applied and the centre moved back. Rotating alone would swing the picture about the
        // spread's origin.
        Q2DLtGeneral turn(Q2DLtTranslate(-centre.x, -centre.y));
        turn += Q2DLtRotate(angle);
        turn += Q2DLtTranslate(centre.x, centre.y);
        replacement->Transform(turn);
    }
    if (pContainer != nullptr)
        pContainer->InsertAt(replacement, index >= 0 ? index : pContainer->GetCount());
    // Comes after the turn, because the size to be fitted is that of the rotated picture.
    FitObject(replacement.Get(), bounds, field, 0, false);
    return replacement;
}

// Style -1 takes an envelope off, and any other number is an index into the default envelope
// styles. An existing envelope changes shape in place; an object without one is wrapped. Asking
// for -1 on an object that has no envelope changes nothing.
CBaseDoPtr CPageWizard::ApplyEnvelope(int field, CBaseDo* pObject, CDoContainer* pContainer)
{
    const int style = WizardAnswerNumber(Answer(field));
    CBaseDoPtr result(pObject);
    const int index = pContainer != nullptr ? pContainer->IndexOf(pObject) : -1;
    if (auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(pObject)) {
        if (style == -1) {
            // References are collected before the envelope is emptied, so the children outlive
            // their removal and are free to enter a new container.
            CBaseDoVector children;
            for (int i = 0; i < pEnvelope->GetCount(); ++i)
                children.emplace_back(pEnvelope->GetAt(i));
            while (pEnvelope->GetCount() > 0)
                pEnvelope->RemoveAt(pEnvelope->GetCount() - 1);
            // A single child comes out by itself; otherwise a plain group keeps the children
            // together. Either way it takes the envelope's old index, and with it the stacking
            // order.
            result = children.size() == 1 ? children.front() : CBaseDoPtr(new CGroupDo(children, CContainerDo::KindGroup));
            if (index >= 0) {
                pContainer->RemoveAt(index);
                pContainer->InsertAt(result, index);
            }
        } else if (style != pEnvelope->GetStyleIndex()) {
            if (const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(style)) {
                pEnvelope->SetEnvelope(*pStyle);
                pEnvelope->SetStyleIndex(style);
            }
        }
    } else if (style != -1) {
        Kernel::CPtr<CEnvelopeDo> envelope(new CEnvelopeDo);
        // The object leaves its container before it enters the envelope, so it is not in both at
        // once; result keeps it alive in between.
        if (index >= 0)
            pContainer->RemoveAt(index);
        envelope->Add(pObject);
        envelope->OnChildrenChanged();
        if (const Q2DEnvelope* pStyle = Q2DGetDefaultEnvelopeStyles().GetAt(style)) {
            envelope->SetEnvelope(*pStyle);
            envelope->SetStyleIndex(style);
        }
        if (index >= 0)
            pContainer->InsertAt(CBaseDoPtr(envelope.Get()), index);
        result = envelope.Get();
    }
    if (pContainer != nullptr)
        pContainer->OnChildrenChanged();
    return result;
}

COLORREF CPageWizard::ParseTemplateColour(const CString& value)
{
    // The list skips leading separators; its first character must open.
    CParseStringList fields(value, kTokenSeparators);
    // A value such as "[255, 128, 0]" gives RGB(255, 128, 0). One without the opening bracket
    // counts as black, so ReplaceColour then looks for black.
    if (fields.NextChar() != L'[')
        return RGB(0, 0, 0);
    const int red = fields.NextInt(0, 255, 0);
    const int green = fields.NextInt(0, 255, 0);
    const int blue = fields.NextInt(0, 255, 0);
    return RGB(red, green, blue);
}

CBaseDoPtr CPageWizard::ApplyFill(int field, CBaseDo* pObject)
{
    const int index = WizardAnswerNumber(Answer(field));
    // Asked at each use: opening a wizard file lends its own fills as the
    // wizard table, and closing it takes them back.
    CFillTable* pFills = GetWizardFillTable();
    // Without a wizard table, or with an index outside it, there is no chosen fill and the object
    // keeps its own.
    const QuarnGDI::CFill* pChosen = pFills != nullptr && index >= 0 && index < pFills->GetCount() ? pFills->GetAt(index) : nullptr;
    if (pChosen == nullptr)
        return pObject;
    // The fill is fitted to this object below, so a clone is changed and the table's fill stays as
    // it was for the next object.
    std::unique_ptr<QuarnGDI::CFill> fill(pChosen->Clone());
    const CString options = FieldOptions(field);
    // Recolouring needs the option C, none of the letters A, R, G, B or S, and a solid fill as the
    // answer. It swaps the template's colour, read from record 0, for the chosen one throughout
    // the object, groups included.
    if (options.FindOneOf(L"ARGBS") < 0 && options.Find(L'C') >= 0)
        if (const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(fill.get())) {
            const CString templateValue =
                m_pDatabase->GetRecordCount() > 0 && field < m_pDatabase->GetRecord(0).GetCount() ? m_pDatabase->GetRecord(0).GetStringCopyAt(field) : CString();
            ReplaceColour(pObject, ParseTemplateColour(templateValue), pSolid->GetRGB());
        }
    if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject)) {
        const QuarnGDI::CFill& present = pFilled->GetFill(false, false);
        auto* pBitmapFill = dynamic_cast<QuarnGDI::CFillBitmap*>(fill.get());
        // A bitmap fill is tiled where it can be. Other fills, and a bitmap without a tile, are
        // stretched from the default control rectangle to the object's bounds.
        if (pBitmapFill == nullptr || !TileBitmapFill(*pBitmapFill, present, pObject->GetBoundsRect(0), m_pView))
            fill->Transform(QuarnGDI::CFill::GetDefaultControlRect(), pObject->GetBoundsRect(0));
        // The object keeps the shade it had. This must precede SetFill, since present refers to
        // the fill that SetFill replaces.
        fill->SetShade(present.GetShade());
        pObject->SetFill(*fill, false, false);
    }
    return pObject;
}

void CPageWizard::ReplaceColour(CBaseDo* pObject, COLORREF oldColour, COLORREF newColour)
{
    // Goes down to the leaves; a container's own fill is not looked at.
    if (CDoContainer* pChildren = pObject->GetContainer()) {
        for (int i = 0; i < pChildren->GetCount(); ++i)
            ReplaceColour(pChildren->GetAt(i), oldColour, newColour);
        return;
    }
    auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
    if (pFilled == nullptr)
        return;
    // Matches a solid fill of exactly the old colour; a near shade, a gradient or a bitmap is left
    // alone.
    auto isOld = [&](const QuarnGDI::CFill& fill) {
        const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
        return pSolid != nullptr && pSolid->GetRGB() == oldColour;
    };
    if (isOld(pFilled->GetFill(false, false)))
        pObject->SetFill(QuarnGDI::CFillSolid(newColour), false, false);
    if (isOld(pFilled->GetLineFill()))
        pObject->SetLineFill(QuarnGDI::CFillSolid(newColour));
}

// Puts the answers into one text object, then fits the text to its old bounds and keeps its fill
// and transparency in place. It looks for the template values in the text itself, so the object's
// name plays no part here.
void CPageWizard::ReplaceText(CBaseDo* pObject, CDoContainer* pContainer)
{
    auto* pText = dynamic_cast<CArtTextDo*>(pObject);
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (m_pAnswers == nullptr || pFrame == nullptr || pFrame->GetStory() == nullptr)
        return;
    const CRect bounds = pText->GetBoundsRect(0);
    int chosen = -1;
    // Record 0 exists whenever m_pAnswers is set, because Init asks for two records.
    const CRecord& defaults = m_pDatabase->GetRecord(0);
    for (int field = 0; field < m_pDatabase->GetFieldCount(); ++field) {
        const CString type = FieldType(field);
        if (type != L"T" && type != L"S")
            continue;
        const CString value = field < defaults.GetCount() ? defaults.GetStringCopyAt(field) : CString();
        // Every T and S field is tried, so one text can take several answers, and a later field
        // sees what earlier ones put in. The last field that matched lends its options to the
        // fitting.
        if (!value.IsEmpty() && ReplaceInStory(*pFrame->GetStory(), value, Answer(field)))
            chosen = field;
    }
    std::unique_ptr<QuarnGDI::CFill> fill(pText->GetFill(false, false).Clone());
    std::unique_ptr<QuarnGDI::CFill> transparency(pText->GetTransparency().Clone());
    const CRect controls = QuarnGDI::CFill::GetDefaultControlRect();
    // The fill is moved from control coordinates to the old bounds here and from the new bounds
    // back below, so it keeps its place on the page. With the left edge unmoved and the width
    // grown from 100 to 200, a gradient across the old width covers half of the new one.
    fill->Transform(controls, bounds);
    transparency->Transform(controls, bounds);
    if (chosen >= 0) {
        // The text must be composed again before FitObject measures it, or the bounds would be
        // those of the template's text.
        pFrame->Compose();
        pText->InvalidateAll();
        FitObject(pText, bounds, chosen, pFrame->GetSettings().artisticAlign, true);
    }
    const CRect now = pText->GetBoundsRect(0);
    fill->Transform(now, controls);
    transparency->Transform(now, controls);
    pText->SetFill(*fill, false, false);
    pText->SetTransparency(*transparency);
    // A text that has become degenerate isn't reported, as VisitObject checks for that afterwards
    // and takes it out.
    if (pContainer != nullptr && !pText->IsDegenerate())
        pContainer->OnChildrenChanged();
}

// Sizes and places an object in the target by its field's options. N keeps its own size and O
// takes the target's; without either, text shrinks where it is too large but doesn't grow, and
// other objects are scaled in proportion and centred.
void CPageWizard::FitObject(CBaseDo* pObject, const CRect& target, int field, int alignment, bool text) const
{
    const CRect bounds = pObject->GetBoundsRect(0);
    const int w = bounds.Width(), h = bounds.Height();
    const int tw = target.Width(), th = target.Height();
    const CString options = field >= 0 && m_pDatabase != nullptr ? FieldOptions(field) : CString();
    int width = 0, height = 0;
    if (options.Find(L'N') >= 0) {
        width = w;
        height = h;
    } else if (options.Find(L'O') >= 0) {
        width = tw;
        height = th;
    } else if (text) {
        // Each direction is limited by itself: text 300 by 50 in a 200 by 80 target becomes 200 by
        // 50, narrower but no lower.
        width = std::min(tw, w);
        height = std::min(th, h);
    } else {
        // A straight line has no height (or width) to keep in proportion:
        // it keeps its size and goes where the alignment puts it.
        if (w <= 0 || h <= 0) {
            width = w;
            height = h;
        } else if (static_cast<long long>(tw) * h < static_cast<long long>(w) * th) {
            width = tw;
            height = ::MulDiv(tw, h, w);
        } else {
            width = ::MulDiv(w, th, h);
            height = th;
        }
        alignment = 1;
    }
    int x = 0, y = 0;
    const bool turned = pObject->GetRotation() == 18000;
    if (alignment == 1) {
        x = target.left + tw / 2 - width / 2;
        // Centred text stays at the target's top; other objects are centred in height as well.
        y = text ? target.top : target.top + th / 2 - height / 2;
    } else {
        y = target.top;
        // Alignment 2 means right, but a rotation of 18000 swaps the sides: turned and 2 goes
        // left, turned and 0 goes right.
        x = (alignment == 2) != turned ? target.right - width : target.left;
    }
    if (w <= 0 || h <= 0) {
        // Moved only: a mapping onto a box of no height would divide by it.
        pObject->Transform(Q2DLtGeneral(1, 0, x - bounds.left, 0, 1, y - bounds.top));
        return;
    }
    pObject->Transform(Q2DLtGeneral(CRect(x, y, x + width, y + height), bounds));
}

// --- building and placing -------------------------------------------------------------------

void CPageWizard::BuildDesign(const CPageWizardRequest& request)
{
    // An animation replaces the user's document, so it skips the scratch document and the placing
    // altogether.
    if (FileExtension(request.wizardFile).CompareNoCase(L"vna") == 0) {
        BuildAnimation(request.wizardFile);
        return;
    }
    // A scratch document of the builder's own: closing it must not free it.
    CVectrineDoc scratch;
    scratch.m_bAutoDelete = FALSE;
    if (!scratch.OnOpenDocument(request.wizardFile)) {
        // When no file can be opened, placement modes 1 and 2 clear this kind of decoration from
        // the current spread. The same happens below when the file yields no object.
        if (request.placementMode == 1 || request.placementMode == 2)
            RemovePageDecorations(request.kindTag, m_pUserDoc, m_pView);
        return;
    }
    // Build and the picture import work on m_pDoc, so it points at the scratch document for just
    // this call. It must be set back, because the scratch document ends with this method.
    m_pDoc = &scratch;
    Build();
    m_pDoc = m_pUserDoc;
    const CSummaryInfo* pSummary = scratch.GetSummaryInfo();
    // The summary's subject names the gallery file to launch later; it is copied out while the
    // scratch document is still filled.
    m_launchText = pSummary != nullptr ? pSummary->GetSubject() : CString();

    CBaseDoPtr design;
    if (scratch.GetSpreadCount() > 0) {
        CSpread* pSpread = scratch.GetSpread(0);
        CRect pages;
        for (int p = 0; p < pSpread->GetPageCount(); ++p)
            pages.UnionRect(pages, pSpread->GetPageRect(p));
        // A kind of 0 or more makes the new group a decoration of that kind; a negative one makes
        // a plain group.
        Kernel::CPtr<CGroupDo> group(new CGroupDo(request.kindTag >= 0 ? request.kindTag : CContainerDo::KindGroup));
        for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
            CLayer* pLayer = pSpread->GetLayer(l);
            // The index moves on only past objects that stay, as a removal brings the next object
            // to the same index. Objects wholly outside the pages of the first spread are left
            // behind.
            for (int i = 0; i < pLayer->GetCount();) {
                CBaseDo* pObject = pLayer->GetItem(i);
                CRect overlap;
                if (group->CanAccept(pObject) && overlap.IntersectRect(pObject->GetBoundsRect(2), pages)) {
                    // Keeps the object alive between leaving its layer and joining the group.
                    CBaseDoPtr object(pObject);
                    pLayer->RemoveAt(i);
                    group->Add(object.Get());
                } else {
                    ++i;
                }
            }
        }
        group->OnChildrenChanged();
        // A decoration stays the container of its kind.
        if (group->GetCount() > 0)
            design = request.kindTag >= 0 ? CBaseDoPtr(group.Get()) : group->TakeSingleChild();
    }
    if (design != nullptr) {
        // The design moves to the user's story root before the scratch document, whose root it had
        // until now, is emptied.
        design->SetDocumentRoot(m_pUserDoc != nullptr ? &m_pUserDoc->GetStoryRoot() : nullptr);
        PlaceDesign(design.Get(), request);
    } else if (request.placementMode == 1 || request.placementMode == 2) {
        RemovePageDecorations(request.kindTag, m_pUserDoc, m_pView);
    }
    scratch.DeleteContents();
}

void CPageWizard::BuildAnimation(const CString& wizardFile)
{
    // An animation wizard file becomes the current document itself.
    CVectrineDoc* pDoc = m_pUserDoc;
    // SaveModified offers to save the user's changes; when the user cancels, nothing has been
    // touched yet.
    if (pDoc == nullptr || !pDoc->SaveModified())
        return;
    // The document it replaces gives its untitled number back.
    if (auto* pTemplate = dynamic_cast<CVNTemplate*>(pDoc->GetDocTemplate()))
        pTemplate->LowerUntitledCount();
    // A failed opening may have emptied the document already, so it is started again as a new one.
    if (!pDoc->OnOpenDocument(wizardFile)) {
        pDoc->OnNewDocument();
        return;
    }
    // Not the user's file nor the wizard's: saving asks for a new name and
    // never writes into the wizard file.
    pDoc->ClearPathName();
    pDoc->CreateScratchStorage();
    pDoc->SetModifiedFlag(TRUE);
    m_pDoc = pDoc;
    Build();
    pDoc->GetDatabase().Clear();

    // A summary of its own (dates, revision, author, no preview), keeping
    // what the wizard file said of the design; its title follows the
    // document's.
    CString subject, keywords;
    // Both texts are copied first, since pOld describes the summary that ResetSummaryInfo is about
    // to replace.
    if (const CSummaryInfo* pOld = pDoc->GetSummaryInfo()) {
        subject = pOld->GetSubject();
        keywords = pOld->GetKeywords();
    }
    pDoc->ResetSummaryInfo();
    if (CSummaryInfo* pSummary = pDoc->GetSummaryInfo()) {
        pSummary->SetSubject(subject);
        pSummary->SetKeywords(keywords);
    }
    LaunchGalleryFile(subject);

    pDoc->SetTitle(LoadVersionString(IDS_ANIMATION_TITLE));
    if (auto* pTemplate = dynamic_cast<CVNTemplate*>(pDoc->GetDocTemplate()))
        pTemplate->LoadDocStrings(pDoc->IsAnimation() ? IDR_ANIMATIONTYPE : IDR_VECTRINETYPE);
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->SendMessage(WM_COMMAND, ID_VIEW_ACTIVATED);
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(0);
    pDoc->CloseCmdGroup();
}

// Tries the destinations in order: in place of a selected decoration of the same kind; in mode 0
// either through a placing by the user or straight at the request's point; in the other modes on
// the page's margins. The gallery file is launched here in the first case, and in the second its
// text goes along with the placeable.
void CPageWizard::PlaceDesign(CBaseDo* pDesign, const CPageWizardRequest& request)
{
    if (ReplaceSelectedDecoration(pDesign, request.kindTag, request.placementMode)) {
        LaunchGalleryFile(m_launchText);
        return;
    }
    if (request.placementMode == 0 && request.placementSwitch == request.placementMode) {
        const CSize size = pDesign->GetBoundsRect(0).Size();
        auto* pPlaceable = new CPlaceablePageWiz(pDesign, m_pDatabase, m_pName);
        pPlaceable->SetLaunchText(m_launchText);
        BeginPlace(m_pView, pPlaceable, size.cx, size.cy, static_cast<UINT>(request.commandId));
        return;
    }
    CSpread* pSpread = m_pUserDoc != nullptr ? m_pUserDoc->GetSpread(CurrentSpread(m_pView)) : nullptr;
    if (pSpread == nullptr)
        return;
    if (request.placementMode == 0) {
        const CRect bounds = pDesign->GetBoundsRect(0);
        // Moves without scaling, so that the top left corner meets the point: with the left edge
        // at 100 and the point at 250, everything shifts by 150.
        pDesign->Transform(Q2DLtGeneral(1, 0, request.point.x - bounds.left, 0, 1, request.point.y - bounds.top));
        m_pUserDoc->OpenCmdGroup();
        pSpread->AddObject(pDesign);
        // Selected before the undo event is made, as CUndoAdd takes its objects from the
        // selection.
        m_pSelection->SetSingle(pDesign, CurrentSpread(m_pView));
        const CString description = m_pName != nullptr ? *m_pName : CString();
        UndoDoc::AddUndoEvent(m_pUserDoc, new CUndoAdd(*m_pSelection), &description);
        m_pUserDoc->CloseCmdGroup();
        return;
    }
    const CRect margins = pSpread->GetPageCount() > 0 ? pSpread->GetPage(0)->GetMarginRect() : pSpread->GetBounds();
    const CRect bounds = pDesign->GetBoundsRect(0);
    // Mode 1 stretches the design over the margins, while the other modes keep its proportions and
    // centre it there.
    const CRect target = request.placementMode == 1 ? margins : FitToAspect(bounds.Size(), margins);
    pDesign->SetBounds(target);
    PlacePageDecoration(pDesign, m_pUserDoc, m_pView);
}

// Swaps the design for the selected decoration and returns true. It returns false, with nothing
// changed, unless exactly one object of this kind is selected and found on a layer; PlaceDesign
// then tries the next way.
bool CPageWizard::ReplaceSelectedDecoration(CBaseDo* pDesign, int kindTag, int mode)
{
    if (kindTag == -1 || m_pSelection == nullptr || m_pSelection->GetCount() != 1)
        return false;
    CBaseDoPtr old(AsDecoration(m_pSelection->GetItem(0), kindTag));
    CSpread* pSpread = m_pSelection->GetSpread();
    if (old == nullptr || pSpread == nullptr)
        return false;
    int index = -1;
    CLayer* pLayer = pSpread->FindLayerOfObject(old.Get(), index);
    if (pLayer == nullptr)
        return false;
    const int spread = m_pSelection->GetSpreadIndex();
    const CRect oldBounds = old->GetBoundsRect(0);
    m_pUserDoc->OpenCmdGroup();
    // Recorded while the selection still holds the old decoration. The matching add event comes
    // after SetSingle has selected the new one, and the command group joins both into one step.
    UndoDoc::AddUndoEvent(m_pUserDoc, new CUndoRem(*m_pSelection), nullptr);
    pLayer->RemoveAt(index);
    // The same index keeps the decoration's place in the stacking order.
    pLayer->InsertAt(CBaseDoPtr(pDesign), index);
    const CRect bounds = pDesign->GetBoundsRect(0);
    if (mode == 1 || mode == 2) {
        const CRect margins = pSpread->GetPageCount() > 0 ? pSpread->GetPage(0)->GetMarginRect() : pSpread->GetBounds();
        pDesign->Transform(Q2DLtGeneral(mode == 1 ? margins : FitToAspect(bounds.Size(), margins), bounds));
    } else {
        // Outside modes 1 and 2 the design keeps its size and takes over the old one's top left
        // corner.
        pDesign->Transform(Q2DLtGeneral(1, 0, oldBounds.left - bounds.left, 0, 1, oldBounds.top - bounds.top));
    }
    m_pSelection->SetSingle(pDesign, spread);
    UndoDoc::AddUndoEvent(m_pUserDoc, new CUndoAdd(*m_pSelection), m_pName);
    m_pUserDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pUserDoc->CloseCmdGroup();
    return true;
}

// Puts a decoration on the current spread's paper layer, making that layer if needed and replacing
// the first decoration of the same kind. It does nothing unless the design is a container. All
// steps share one command group.
void PlacePageDecoration(CBaseDo* pDesign, CVectrineDoc* pDoc, CVectrineView* pView)
{
    auto* pContainer = dynamic_cast<CContainerDo*>(pDesign);
    if (pContainer == nullptr || pDoc == nullptr)
        return;
    const int spread = CurrentSpread(pView);
    CSpread* pSpread = pDoc->GetSpread(spread);
    if (pSpread == nullptr)
        return;
    const int kind = pContainer->GetKind();
    pDoc->OpenCmdGroup();
    CLayer* pPaper = FindPaperLayer(pSpread);
    if (pPaper == nullptr) {
        // Shown and printed, as a new layer is.
        Kernel::CPtr<CLayer> layer(new CLayer(QCResString(IDS_LAYER_PAPER)));
        // Inserting at 0 shifts the other layers up by one, so the current layer is remembered as
        // a pointer and its index looked up afterwards: a current layer at 0 is then found at 1.
        CLayer* pCurrent = pSpread->GetCurrentLayer();
        pSpread->InsertLayer(0, layer.Get());
        if (pCurrent != nullptr)
            pSpread->SetCurrentLayer(pSpread->IndexOfLayer(pCurrent));
        auto* pEvent = new CUndoAddLayer(pDoc, spread);
        pEvent->AddLayer(layer.Get());
        UndoDoc::AddUndoEvent(pDoc, pEvent, nullptr);
        pPaper = layer.Get();
    }
    for (int i = 0; i < pPaper->GetCount(); ++i)
        if (AsDecoration(pPaper->GetItem(i), kind) != nullptr) {
            // The event and the repaint area both need the old decoration, so they are made before
            // it is removed.
            auto* pEvent = new CUndoRem(pDoc, spread);
            pEvent->Add(pPaper->GetItem(i));
            UndoDoc::AddUndoEvent(pDoc, pEvent, nullptr);
            CSpreadRect old(spread, pPaper->GetItem(i)->GetBoundsRect(2), 1);
            pPaper->RemoveAt(i);
            pDoc->BroadcastHint(DocHint::InvalidateArea, &old);
            break;
        }
    // The order from the bottom is backdrop, watermark, border. With the first two present a
    // border goes in at 2; a watermark goes above a backdrop at 1, and a backdrop goes in at 0.
    int index = 0;
    if (kind != CPageWizard::KindBackdrop && pPaper->GetCount() > 0 && AsDecoration(pPaper->GetItem(0), CPageWizard::KindBackdrop))
        index = 1;
    if (kind == CPageWizard::KindBorder && index < pPaper->GetCount() && AsDecoration(pPaper->GetItem(index), CPageWizard::KindWatermark))
        ++index;
    // Locked as part of placing it on the page.
    pDesign->SetFlag(CBaseDo::FlagLocked, true);
    pPaper->InsertAt(CBaseDoPtr(pDesign), index);
    auto* pAdded = new CUndoAdd(pDoc, spread);
    pAdded->Add(pDesign);
    UndoDoc::AddUndoEvent(pDoc, pAdded, nullptr);
    pDoc->BroadcastHint(DocHint::ObjectsAdded);
    // Nothing is selected to show it: its area is repainted.
    CSpreadRect area(spread, pDesign->GetBoundsRect(2), 1);
    pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
    pDoc->SetModifiedFlag(TRUE);
    // A layer under the current one changed: views draw their layers anew.
    pDoc->BroadcastHint(DocHint::LayersChanged);
    pDoc->CloseCmdGroup();
}

// Takes every decoration of one kind off the current spread's paper layer, and the layer too once
// it is empty. When none is found it returns before a command group is opened, so no empty command
// arises.
void RemovePageDecorations(int kindTag, CVectrineDoc* pDoc, CVectrineView* pView)
{
    if (pDoc == nullptr)
        return;
    const int spread = CurrentSpread(pView);
    CSpread* pSpread = pDoc->GetSpread(spread);
    CLayer* pPaper = FindPaperLayer(pSpread);
    if (pPaper == nullptr)
        return;
    // Collected first, because removing while searching would shift the indexes; the references
    // also keep the objects alive for the loop that removes them.
    CBaseDoVector found;
    for (int i = 0; i < pPaper->GetCount(); ++i)
        if (AsDecoration(pPaper->GetItem(i), kindTag) != nullptr)
            found.emplace_back(pPaper->GetItem(i));
    if (found.empty())
        return;
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    auto* pEvent = new CUndoRem(pDoc, spread);
    for (const CBaseDoPtr& object : found)
        pEvent->Add(object.Get());
    const CString description = QCResString(IDS_WIZARD_REMOVE_OBJECT);
    UndoDoc::AddUndoEvent(pDoc, pEvent, &description);
    for (const CBaseDoPtr& object : found) {
        CSpreadRect area(spread, object->GetBoundsRect(2), 1);
        pPaper->RemoveAt(pPaper->IndexOf(object.Get()));
        pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
    }
    if (pPaper->GetCount() == 0) {
        auto* pLayerEvent = new CUndoRemLayer(pDoc, spread);
        // The event records the layer with its index, so it must be made before DeleteLayer.
        pLayerEvent->AddLayerWithIndex(pPaper);
        UndoDoc::AddUndoEvent(pDoc, pLayerEvent, nullptr);
        pSpread->DeleteLayer(pPaper);
    }
    // A layer under the current one changed: views draw their layers anew.
    pDoc->BroadcastHint(DocHint::LayersChanged);
    pDoc->CloseCmdGroup();
}

// Reads a leading decimal number and ignores what follows it: "12 cm" gives 12. A text without a
// number gives 0, which is also a real choice for some fields, such as the first envelope style.
int WizardAnswerNumber(const CString& answer)
{
    return static_cast<int>(std::wcstol(answer, nullptr, 10));
}

// Splits the text at commas into a file name and up to two further parts for the clipart browser.
// It gives up quietly when the name is refused, the file is not found or the browser doesn't
// start.
void LaunchGalleryFile(const CString& launchText)
{
    if (launchText.IsEmpty())
        return;
    CParseStringList fields(launchText, L",");
    const CString name = fields.NextToken();
    // The wizard file names a file of the gallery's folder, nothing else.
    if (name.IsEmpty() || name == L"." || name == L".." || name.FindOneOf(L"\\/:") >= 0)
        return;
    CFileName file;
    if (!file.LocateInRegistryDirectory(L"TemplateGalleryDir", name, TRUE))
        return;
    CClipartBrowser& browser = CClipartBrowser::Instance();
    if (!browser.Launch())
        return;
    browser.SendText1(file.GetPath());
    // The second text is sent even when there is none, as an empty one, while the third is sent
    // only if present: "a.dat,b" sends the file's path and then b, and SendText3 is not called.
    browser.SendText2(fields.AtEnd() ? CString() : fields.NextToken());
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->Invalidate(TRUE);
    if (!fields.AtEnd())
        browser.SendText3(fields.NextToken());
}
