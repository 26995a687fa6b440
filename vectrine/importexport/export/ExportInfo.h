// The program's side of the export plug-in interface: the file, the main
// window and the document an export is made of.
#pragma once

#include "importexport/export/IExportInfo.h"

#include <Common/FileName.h>

class CLayer;
class CVectrineDoc;

class CExportInfo : public IExportInfo
{
public:
    // The resource handle in force now is the program's, which rendering
    // switches back to while a plug-in has its own in force.
    CExportInfo(HWND hOwner, const QCFileName& fileName, CVectrineDoc* pDoc);

    CString GetPathName() const override;
    CString GetExtension() const override;
    HWND GetOwnerWindow() const override { return m_hOwner; }
    int GetDrawingScaleUnit() const override;
    int GetLayerCount() const override;
    CString GetLayerName(int layer) const override;
    int GetLayerColour(int layer) const override;
    bool IsLayerVisible(int layer) const override;
    bool IsLayerLocked(int layer) const override;
    bool IsLayerPrintable(int layer) const override;
    bool RenderPage(QuarnGDI::CRenderContextStack* pStack, int page, CString* pCaption) override;
    int GetPageCount() const override;
    CSize GetPageSize(int page) const override;
    bool RenderLayer(QuarnGDI::CRenderContextStack* pStack, int page, int layer) override;

private:
    CLayer* GetLayer(int layer) const;
    // The pages as spreads: a page index that names no spread is none.
    bool IsSpread(int page) const;

    HWND m_hOwner;
    QCFileName m_fileName;
    CVectrineDoc* m_pDoc;
    HINSTANCE m_hResources;
};
