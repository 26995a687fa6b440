// CAreaWizard: the data wizard the program runs for the logo and watermark
// designs and for a wizard file the user picks. It holds one page of every
// kind and what the design builder needs: the document and view to build
// into and how the design is placed. Finish on its last page builds and
// places the design.
#pragma once

#include "browser/wizards/AreaWzFirst.h"
#include "browser/wizards/AreaWzLast.h"
#include "browser/wizards/DataWizard.h"
#include "browser/wizards/DataWzCategoryQ.h"
#include "browser/wizards/DataWzChoiceQ.h"
#include "browser/wizards/DataWzEnvelopeQ.h"
#include "browser/wizards/DataWzFileQ.h"
#include "browser/wizards/DataWzPictureQ.h"
#include "browser/wizards/DataWzShadeQ.h"
#include "browser/wizards/DataWzTextQ.h"

class CVectrineDoc;
class CVectrineView;

class CAreaWizard : public CDataWizard
{
    DECLARE_DYNAMIC(CAreaWizard)
public:
    // The last pages and side pictures of the two designs; their kind tags.
    enum { LogoLastPage = 5028, WatermarkLastPage = 5136, LogoPicture = 5030, WatermarkPicture = 5084 };
    enum { KindLogo = 100, KindWatermark = 104 };

    CAreaWizard();
    ~CAreaWizard() override;

    INT_PTR DoModal() override;

    void SetFirstAndLastPages(int firstTemplate, int lastTemplate);
    void SetPlacementMode(int mode) { m_placementMode = mode; }
    void SetPlacementCommand(int command) { m_placementCommand = command; }
    void SetKindTag(int kind) { m_kindTag = kind; }
    void SetDocument(CVectrineDoc* pDoc, CVectrineView* pView)
    {
        m_pDoc = pDoc;
        m_pView = pView;
    }

    CVectrineDoc* GetDocument() const { return m_pDoc; }
    CVectrineView* GetView() const { return m_pView; }
    int GetPlacementMode() const { return m_placementMode; }
    int GetPlacementCommand() const { return m_placementCommand; }
    int GetKindTag() const { return m_kindTag; }
    CSelection* GetSelection() const { return m_pAreaSelection; }
    void SetAreaSelection(CSelection* pSelection)
    {
        m_pAreaSelection = pSelection;
        SetSelection(pSelection);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT);
    DECLARE_MESSAGE_MAP()

private:
    CVectrineDoc* m_pDoc { nullptr };
    CVectrineView* m_pView { nullptr };
    CSelection* m_pAreaSelection { nullptr };
    int m_placementMode { 0 };
    int m_placementCommand { 0 };
    int m_kindTag { -1 };

    CAreaWzFirst m_first;
    CDataWzCategoryQ m_category;
    CDataWzFileQ m_registryFiles;
    CDataWzFileNetQ m_folderFiles;
    CDataWzTextQ m_text;
    CDataWzPictureQ m_picture;
    CDataWzFillQ m_fill;
    CDataWzPicFillQ m_pictureFill;
    CDataWzEnvelopeQ m_envelope;
    CDataWzShadeQ m_shade;
    CDataWzRandomQ m_random;
    CDataWzObjectQ m_object;
    CDataWzContrastQ m_contrast;
    CAreaWzLast m_last;
};
