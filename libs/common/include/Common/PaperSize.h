// A paper size of the printing system: its paper code and its size in
// points times the factor it was asked with (1000 gives document units of
// 72000 to the inch).
#pragma once

#include "CommonForward.h"

#include <afxstr.h>
#include <atltypes.h>

class QCPaperSize
{
public:
    QCPaperSize() = default;
    QCPaperSize(int paperCode, const CSize& size) : m_nPaperCode(paperCode), m_size(size) {}
    QCPaperSize(int paperCode, const CSize& size, const CString& name)
        : m_nPaperCode(paperCode), m_size(size), m_name(name)
    {
    }

    int GetPaperCode() const { return m_nPaperCode; }
    // DMPAPER_USER for a size that is no standard paper.
    bool IsCustom() const { return m_nPaperCode == DMPAPER_USER_CODE; }
    CSize AsCSize() const { return m_size; }
    // The name the paper is offered by ("A4"); may be empty.
    const CString& GetName() const { return m_name; }

    static constexpr int DMPAPER_USER_CODE = 256;

private:
    int m_nPaperCode { DMPAPER_USER_CODE };
    CSize m_size;
    CString m_name;
};
