// What an export plug-in (the plotter plug-in, the CAD exporter) asks the
// program about the export it makes, and how it has the drawing rendered
// into its own render context. The interface crosses library boundaries:
// the order of its operations is part of the contract with the plug-ins,
// and new operations go at the end.
#pragma once

#include <afxstr.h>
#include <atltypes.h>
#include <windef.h>

namespace QuarnGDI {
class CRenderContextStack;
}

class IExportInfo
{
public:
    virtual CString GetPathName() const = 0;
    // As the common library's file name gives it.
    virtual CString GetExtension() const = 0;
    // For the plug-in's own dialogs.
    virtual HWND GetOwnerWindow() const = 0;
    // The unit identifier of the drawing scale's page unit.
    virtual int GetDrawingScaleUnit() const = 0;
    // The layers of the first spread, whatever page is exported; an index
    // outside them answers empty, 0 or false.
    virtual int GetLayerCount() const = 0;
    virtual CString GetLayerName(int layer) const = 0;
    virtual int GetLayerColour(int layer) const = 0;
    virtual bool IsLayerVisible(int layer) const = 0;
    virtual bool IsLayerLocked(int layer) const = 0;
    virtual bool IsLayerPrintable(int layer) const = 0;
    // Renders the page (-1: every page in turn) into the stack, with the
    // status window titled by the caption. True only when every page asked
    // for was rendered; false for a cancel or a page that does not exist.
    virtual bool RenderPage(QuarnGDI::CRenderContextStack* pStack, int page, CString* pCaption) = 0;
    virtual int GetPageCount() const = 0;
    // Document units (72000 an inch); empty for a page that does not exist.
    virtual CSize GetPageSize(int page) const = 0;
    virtual ~IExportInfo() = default;
    // Renders the objects of one layer of the page, for exports that keep
    // layers apart (a layer that is not shown draws nothing); false for a
    // page or layer that does not exist, and from hosts that do not offer it.
    virtual bool RenderLayer(QuarnGDI::CRenderContextStack*, int /*page*/, int /*layer*/) { return false; }
};
