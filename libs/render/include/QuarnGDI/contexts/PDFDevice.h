// CPDFDevice: what a PDF render context writes beside its drawing on the
// current page: notes and page boxes, placed in the context's layout units,
// and the list of error texts its drawing met (shown to the user when the
// document is done).
#pragma once

#include <afx.h>
#include <Q2DLtGeneral.h>

#include <vnpdflib.h>

namespace QuarnGDI {

class CPDFDevice {
public:
    CPDFDevice() = default;

    // The document and how layout units map onto the page (points, from
    // the lower left).
    void Attach(PDF *pdf, const Q2DLtGeneral &layoutToPage) { m_pdf = pdf; m_toPage = layoutToPage; }
    PDF *GetPdf() const { return m_pdf; }

    // A text note over the rectangle (layout units); icon and title as
    // PDF_add_note takes them.
    void AddNote(const CRect &rect, const CString &text, const CString &title, const char *icon, bool open);
    // A page box ("TrimBox", "BleedBox" ...) of the current page.
    void SetInfoBox(const char *box, const CRect &rect);

    // Each text once, in the order met.
    void AddError(const CString &text);
    const CStringArray &GetErrors() const { return m_errors; }

private:
    void ToPage(const CRect &rect, double &llx, double &lly, double &urx, double &ury) const;

    PDF *m_pdf { nullptr };
    Q2DLtGeneral m_toPage;
    CStringArray m_errors;
};

}  // namespace QuarnGDI
