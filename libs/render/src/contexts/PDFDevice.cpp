/*
 * Adds notes and page boxes to a PDF page and collects error messages. Rectangles pass through
 * ToPage, which uses the stored transform to reach page coordinates; without a PDF handle the
 * drawing calls do nothing.
 */
#include <QuarnGDI/contexts/PDFDevice.h>

#include <vntext.h>

#include <algorithm>
#include <string>

namespace QuarnGDI {

namespace {

std::string Utf8(const CString &text) { return VnWideToUtf8(static_cast<LPCWSTR>(text)); }

}  // namespace

// Maps all four corners and takes the extremes, since a flipped or rotated transform can turn any
// corner into the lower left one.
void CPDFDevice::ToPage(const CRect &rect, double &llx, double &lly, double &urx, double &ury) const
{
    const double x[2] = { double(rect.left), double(rect.right) }, y[2] = { double(rect.top), double(rect.bottom) };
    llx = lly = 1e300;
    urx = ury = -1e300;
    for (double px : x)
        for (double py : y) {
            const double X = m_toPage.GetM11() * px + m_toPage.GetM12() * py + m_toPage.GetM13();
            const double Y = m_toPage.GetM21() * px + m_toPage.GetM22() * py + m_toPage.GetM23();
            llx = std::min(llx, X);
            urx = std::max(urx, X);
            lly = std::min(lly, Y);
            ury = std::max(ury, Y);
        }
}

void CPDFDevice::AddNote(const CRect &rect, const CString &text, const CString &title, const char *icon, bool open)
{
    if (!m_pdf) return;
    double llx, lly, urx, ury;
    ToPage(rect, llx, lly, urx, ury);
    // The converted strings are temporaries that last until this call returns.
    PDF_add_note(m_pdf, llx, lly, urx, ury, Utf8(text).c_str(), Utf8(title).c_str(), icon, open ? 1 : 0);
}

void CPDFDevice::SetInfoBox(const char *box, const CRect &rect)
{
    if (!m_pdf || !box) return;
    double llx, lly, urx, ury;
    ToPage(rect, llx, lly, urx, ury);
    PDF_set_pagebox(m_pdf, box, llx, lly, urx, ury);
}

void CPDFDevice::AddError(const CString &text)
{
    // A message already listed is skipped, so a problem that recurs with many text runs is
    // reported once.
    for (INT_PTR i = 0; i < m_errors.GetSize(); ++i)
        if (m_errors[i] == text) return;
    m_errors.Add(text);
}

}  // namespace QuarnGDI
