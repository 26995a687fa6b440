// The first byte chooses a record that older documents hold; the rest is
// read as that record: an older fill style (converted, blended, compared and
// stored again), an ink, a line end (placed, measured and hit), a line style
// (converted, dashed and stored again), a shadow style (measured, blended, converted and stored
// again), the document's field/record database (turned to text and back,
// and stored again), character attributes (measured and stored again), or
// an older rich text (edited, copied, poured into a text object's story and
// stored again).
#include "../docfile/FuzzDocumentSetup.h"

#include "model/tables/database/Database.h"
#include "model/tables/database/DatabaseText.h"
#include "model/tables/legacy/ConvertOldFills.h"
#include "model/tables/legacy/ConvertOldLines.h"
#include "model/tables/legacy/ConvertOldRichText.h"
#include "model/tables/legacy/ConvertOldShadows.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/tables/oldstyles/RichText.h"
#include "model/effects/DoFX.h"
#include "model/tables/oldstyles/Ink.h"
#include "model/tables/oldstyles/OldFillStyles.h"
#include "model/tables/oldstyles/OldLineEnds.h"
#include "model/tables/oldstyles/OldLineStyles.h"
#include "model/tables/oldstyles/OldPenLines.h"
#include "model/tables/oldstyles/OldShadowStyles.h"

#include <Kernel/PtrMapsSession.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <afx.h>
#include <afxarchive.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Runs the input through the loaders of older style, text and database records and then through
// the calls that work on what was read. The entry point opens a loading archive over the bytes and
// switches on the kind; UseFill handles fills, and Store writes objects back to memory. Computed
// results are not compared: a run fails by crashing or by an exception other than a CException.
// The two constant line styles here are blend partners for a line that was read.
const CLsSolid kSolidLine;
const CLsNone kNoLine;

// The written bytes vanish with the memory file on return; the point is to run the object's
// storing code on whatever state the record left it in. An MFC exception thrown here reaches the
// catch in the entry point.
void Store(CObject& object)
{
    CMemFile out;
    CArchive store(&out, CArchive::store);
    store.WriteObject(&object);
    store.Close();
}

// Works on the fill in place, so the final Store sees it after SortStops and Rotate have run.
// Blends and the clone return new objects, which the unique_ptrs free even if a later call throws.
void UseFill(CFsBase& style)
{
    std::unique_ptr<QuarnGDI::CFill> fill(ConvertOldFillStyle(style));
    style.GetColour();
    // The count comes from a style just read, so the loop stops at 64 however large it is.
    for (int i = 0; i < style.GetInkCount() && i < 64; ++i)
        style.GetInkColour(i);
    // Besides an ordinary pair of arguments, a negative first one is tried.
    if (auto* graded = dynamic_cast<CFsGraduated*>(&style)) {
        graded->ColourAt(50, 100);
        graded->ColourAt(-3, 7);
        graded->SortStops();
    }
    const CFsSolid solid(RGB(1, 2, 3));
    std::unique_ptr<CFsBase> toSolid(style.Blend(solid, 1, 3));
    // Here both sides of the blend are the same object.
    std::unique_ptr<CFsBase> toSelf(style.Blend(style, 2, 5));
    std::unique_ptr<CFsBase> copy(static_cast<CFsBase*>(style.Clone()));
    style.IsIdentical(*copy);
    style.Rotate(4500);
    Store(style);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The kind byte must exist before data[0] is read; with size 0, size - 1 would also wrap to a
    // huge length.
    if (size < 1)
        return 0;
    SetUpDocuments();
    // The memory file works directly on the fuzzer's buffer and does not free it. The cast drops
    // const for the constructor's sake; the archive over it is opened for loading.
    CMemFile file(const_cast<BYTE*>(data + 1), static_cast<UINT>(size - 1));
    try {
        // The archive lives inside the try block and the file outside, so unwinding destroys the
        // archive while its file still exists.
        CArchive ar(&file, CArchive::load);
        Persist::CPtrMapsSession session(ar);
        // Kinds repeat after 8 values: 0, 8 and 16 all mean a fill, and 13 % 8 = 5 lands in
        // default, the database.
        switch (data[0] % 8) {
        case 0: {
            // ReadObject throws if the stored class is not CFsBase or derived from it, and returns
            // null for a stored null pointer. The cast passes null on, so the branch is then
            // skipped.
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CFsBase)));
            if (auto* style = dynamic_cast<CFsBase*>(object.get()))
                UseFill(*style);
            break;
        }
        case 1: {
            CInk ink;
            // Read straight into a local, without the class information that ReadObject expects;
            // the ink seed is written with Serialize to match.
            ink.Serialize(ar);
            ink.GetEffectiveColour();
            break;
        }
        case 2: {
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CLeBase)));
            if (auto* end = dynamic_cast<CLeBase*>(object.get())) {
                const CPoint direction[2] = { CPoint(0, 0), CPoint(-300, 700) };
                end->GetBounds(CPoint(1000, 1000), direction, 20);
                end->HitTest(CPoint(1000, 1000), direction, 5000, CPoint(900, 1200), 10);
                MapOldLineEnd(end);
                Store(*end);
            }
            break;
        }
        case 3: {
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CLsBase)));
            if (auto* style = dynamic_cast<CLsBase*>(object.get())) {
                std::unique_ptr<QuarnGDI::CLineStyle> line(ConvertOldLineStyle(*style));
                std::unique_ptr<QuarnGDI::CFill> fill(ConvertOldLineFill(*style));
                std::unique_ptr<CLsBase> copy(static_cast<CLsBase*>(style->Clone()));
                style->IsEqual(*copy, 0x7E);
                // Three partners: a clone of the line itself, a solid line and no line. The
                // temporary unique_ptr in the body frees the blended style at once.
                for (const CLsBase* other : { static_cast<const CLsBase*>(copy.get()), static_cast<const CLsBase*>(&kSolidLine), static_cast<const CLsBase*>(&kNoLine) })
                    std::unique_ptr<CLsBase>(style->Blend(*other, 2, 3));
                if (auto* dotted = dynamic_cast<CLsDotted*>(style)) {
                    // The count passed to Dashes has to match the length of this array.
                    const CPoint points[] = { CPoint(0, 0), CPoint(3000, 0), CPoint(3000, 3000), CPoint(-40, 700) };
                    dotted->Dashes(points, 4);
                }
                if (auto* callig = dynamic_cast<CLsCallig*>(style))
                    callig->NibVector();
                Store(*style);
            }
            break;
        }
        case 4: {
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CSsBase)));
            if (auto* shadow = dynamic_cast<CSsBase*>(object.get())) {
                shadow->SetReference(CRect(-100, -50, 300, 250));
                shadow->GetRectBounds();
                const CSsSlanted slanted;
                std::unique_ptr<CSsBase> mixed(shadow->Blend(slanted, 1, 3));
                std::unique_ptr<CSsBase> none(shadow->Blend(CSsNone(), 2, 3));
                if (auto* simple = dynamic_cast<CSsSimple*>(shadow)) {
                    CDoFX effects(nullptr);
                    // FinishOldShadow takes the same effects object, so the conversion has to come
                    // first.
                    ConvertOldShadow(effects, *simple, 2, 31500, 9000);
                    FinishOldShadow(effects);
                }
                Store(*shadow);
            }
            break;
        }
        case 6: {
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CCharAttributes)));
            if (auto* atts = dynamic_cast<CCharAttributes*>(object.get())) {
                atts->GetAscent();
                atts->GetExternalLeading();
                Kernel::CPtr<Story::CGlyphAtts> glyphs(MakeOldGlyphAtts(Story::CGlyphAtts(), *atts));
                Kernel::CPtr<Story::CParaAttsDelta> para(MakeOldParagraphBreak(COldLineSpacing(), *atts));
                Store(*atts);
            }
            break;
        }
        case 7: {
            CKRichText rich;
            rich.Serialize(ar);
            CKRichText copy;
            // Edits go to the copy; rich stays as it was read for ConvertOldRichText further down.
            copy.Copy(rich);
            if (copy.GetLength() > 0) {
                // A length of 10 inserts at 5, a length of 1 at 0. The inserted text holds a line
                // break, and the 1000 asked for below can exceed the length of the text.
                copy.InsertString(copy.GetLength() / 2, 1, L"ab\ncd", CCharAttributes());
                copy.GetRunLength(0, 1000);
            }
            Store(copy);
            Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
            // Without a text frame there is nothing to pour into, and the conversion is skipped.
            if (CTextAtt* frame = text->GetTextAtt())
                ConvertOldRichText(*frame, rich, CRect(-10, 20, 3000, 400));
            break;
        }
        default: {
            CDatabase database;
            database.Serialize(ar);
            CDatabase again;
            // The round trip ends in a second database, which is not compared with the first; the
            // one stored below is the one that was read.
            TextToDatabase(DatabaseToText(database), again);
            Store(database);
            break;
        }
        }
    } catch (CException* e) {
        // Malformed records are expected to throw. MFC throws a pointer to the exception object,
        // which the catcher has to free with Delete.
        e->Delete();
    }
    return 0;
}
