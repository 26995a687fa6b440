// CImportMetafile: a Windows metafile as drawing objects. The metafile is
// played record by record into a memory device context, which keeps the
// pens, brushes, colours and current position; the drawing records it
// understands become objects instead, mapped from the metafile's window into
// the target rectangle. Every count a record gives is checked against the
// record's own size; a window extent of 0 maps as 1.
#pragma once

#include "model/objects/metafile/ImportGdi.h"

#include <afxgdi.h>

class CMetafile;

class CImportMetafile : public CImportGdi
{
public:
    using CImportGdi::CImportGdi;

    void Import(const CMetafile& picture, const CRect& target);
    double ConvertLength(double length) const override;

    // One record (the enumeration's callback); always continues.
    void HandleRecord(HDC hdc, HANDLETABLE* pTable, const METARECORD* pRecord, int objects);

    LONG MapX(LONG x) const;
    LONG MapY(LONG y) const;
    POINT Map(LONG x, LONG y) const { return POINT { MapX(x), MapY(y) }; }
    CRect MapRect(LONG left, LONG top, LONG right, LONG bottom) const;
    const MappingState& GetState() const { return m_state; }

private:
    void Play(HDC hdc, HANDLETABLE* pTable, const METARECORD* pRecord, int objects);
    // A text record's object: count bytes of text drawn at (x, y).
    void AddText(HDC hdc, const BYTE* pString, size_t count, LONG x, LONG y, const std::vector<double>* pAdvances);

    MappingState m_state;
    std::vector<MappingState> m_saved;
    CRect m_target;
};
