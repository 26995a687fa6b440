// The record the curve text wizard's pages share: what the selection is,
// the text and the path to put it on, and the curve style chosen. The pages
// fill it; the wizard command reads it after Finish.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

class CArtTextDo;
class CSelection;

class CCurveTextWizardInfo
{
public:
    // What the selection was.
    enum { CaseNothing = 0, CaseCurveText = 1, CaseArtText = 2, CaseOther = 3, CaseTextAndObject = 4 };
    // Style -1 removes the curve; 0 keeps the path object's own outline.
    enum { StyleRemove = -1, StyleOwnPath = 0 };

    explicit CCurveTextWizardInfo(CSelection* pSelection);
    ~CCurveTextWizardInfo();
    CCurveTextWizardInfo(const CCurveTextWizardInfo&) = delete;
    CCurveTextWizardInfo& operator=(const CCurveTextWizardInfo&) = delete;

    // Decides the case from the selection and takes the text and the path
    // it offers; what is still missing becomes an empty text in the
    // document's text root and a path of curve style 0.
    void AnalyseSelection();

    CArtTextDo* GetText() const;

    CSelection* m_pSelection { nullptr };
    CBaseDoPtr m_path;
    CBaseDoPtr m_text;
    int m_style { 1 };
    int m_ownStyle { 0 };
    int m_newText { 0 };
    int m_useNextTime { 1 };
    int m_case { CaseNothing };
};

// The first curve object of the object's conversion to curves, or null.
CBaseDoPtr ExtractFirstOutline(const CBaseDo& object);
