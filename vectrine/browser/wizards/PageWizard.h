// CPageWizard: the design wizards' builder. It visits every object of a
// wizard file's document and changes each object whose name mentions a
// question according to the question's type and the user's answer (texts
// replaced and fitted, pictures swapped in, envelopes, fills, colours and
// shades changed, objects removed), then collects the page's objects into
// the design and places it into the user's document: with the place tool,
// or as a page decoration on the "Paper" layer.
#pragma once

#include "model/objects/ObjectVisitor.h"
#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

#include <afxstr.h>
#include <atltypes.h>

class CDatabase;
class CDoContainer;
class CLayer;
class CRecord;
class CSelection;
class CVectrineDoc;
class CVectrineView;

// What the area wizard asks to be built.
struct CPageWizardRequest {
    CString wizardFile;
    int placementMode { 0 };  // 0 the place tool, 1 the page's margins, 2 fitted into them
    int commandId { 0 };
    int kindTag { -1 };
    CPoint point { 0, 0 };
    int placementSwitch { 0 };
};

// A wizard answer read as a whole number (0 when it holds none).
int WizardAnswerNumber(const CString& answer);

class CPageWizard : public CObjectVisitor
{
public:
    // A picture answer meaning "the current selection".
    static const wchar_t* const SelectionMarker;
    // Page decorations: containers on the "Paper" layer with these kinds.
    enum { KindLogo = 100, KindBackdrop = 103, KindWatermark = 104, KindBorder = 105 };

    CPageWizard();
    ~CPageWizard() override;

    void Init(CVectrineDoc* pDoc, CVectrineView* pView, CDatabase* pDatabase, CSelection* pSelection,
              const CString* pName);
    // Runs over the whole document in one command group.
    void Build();
    // The whole build of a drawing wizard file and the placing of its design.
    void BuildDesign(const CPageWizardRequest& request);

    // The step for one object; the object that takes its place, or null.
    CBaseDoPtr VisitObject(CBaseDo* pObject, CDoContainer* pContainer);
    void FitObject(CBaseDo* pObject, const CRect& target, int field, int alignment, bool text) const;
    static void ReplaceColour(CBaseDo* pObject, COLORREF oldColour, COLORREF newColour);
    // True when a selected decoration of the kind was replaced by the design.
    bool ReplaceSelectedDecoration(CBaseDo* pDesign, int kindTag, int mode);

    void VisitSpread(CSpread* pSpread) override;
    void VisitLayer(CLayer* pLayer) override;

    // The colour a fill question's template value names: "[r g b]" with
    // components outside 0..255 counting as 0; anything else is black.
    static COLORREF ParseTemplateColour(const CString& value);

private:
    CString FieldType(int field) const;
    CString FieldOptions(int field) const;
    CString Answer(int field) const;
    CBaseDoPtr ApplyField(int field, CBaseDo* pObject, CDoContainer* pContainer);
    CBaseDoPtr ApplyPicture(int field, CBaseDo* pObject, CDoContainer* pContainer);
    CBaseDoPtr ApplyEnvelope(int field, CBaseDo* pObject, CDoContainer* pContainer);
    CBaseDoPtr ApplyFill(int field, CBaseDo* pObject);
    void ReplaceText(CBaseDo* pText, CDoContainer* pContainer);
    void PlaceDesign(CBaseDo* pDesign, const CPageWizardRequest& request);
    // The current document replaced by the animation built from the file.
    void BuildAnimation(const CString& wizardFile);

    CVectrineView* m_pView { nullptr };
    CVectrineDoc* m_pDoc { nullptr };
    CVectrineDoc* m_pUserDoc { nullptr };
    CSelection* m_pSelection { nullptr };
    const CString* m_pName { nullptr };
    int m_spreadIndex { -1 };
    Kernel::CPtr<CLayer> m_layer;
    CDatabase* m_pDatabase { nullptr };
    CRecord* m_pAnswers { nullptr };
    // The wizard file's launch text (its summary's subject).
    CString m_launchText;
};

// Puts a container on the current spread's "Paper" layer (made when
// missing) in place of the one of the same kind: kind 103 lowest, then 104,
// then 105, then the rest; locked.
void PlacePageDecoration(CBaseDo* pDesign, CVectrineDoc* pDoc, CVectrineView* pView);
// Takes the containers of the kind off the current spread's "Paper" layer,
// and the layer too when it is left empty.
void RemovePageDecorations(int kindTag, CVectrineDoc* pDoc, CVectrineView* pView);
// A wizard file's launch text ("file, second, third" with commas only; a
// field may be quoted): the file, a plain name in the template gallery's
// folder, is handed to the clip-art browser with the other two fields, as
// texts only. Nothing happens for an empty text, a name that is not plain or
// not there, or a browser that does not start.
void LaunchGalleryFile(const CString& launchText);
