// CImportEnhMetafile: an enhanced metafile as drawing objects. The records
// are enumerated into a device context set to the metafile's mapping, which
// keeps the pens, brushes and current position; the importer keeps its own
// copy of the mapping and world transform to bring every point into the
// target rectangle. Drawing records it understands become objects; a fixed
// list of other drawing records is skipped; everything else is played.
// Every count and offset a record gives is checked against its size.
#pragma once

#include "model/objects/metafile/ImportGdi.h"

#include <Q2DLtGeneral.h>
#include <afxgdi.h>

class CEnhMetafile;

class CImportEnhMetafile : public CImportGdi
{
public:
    using CImportGdi::CImportGdi;

    void Import(const CEnhMetafile& picture, const CRect& target);
    double ConvertLength(double length) const override;

    // One record (the enumeration's callback); always continues.
    void HandleRecord(HDC hdc, HANDLETABLE* pTable, const ENHMETARECORD* pRecord, int handles);

    POINT Map(double x, double y) const;
    // The bounding box of the rectangle's mapped corners.
    CRect MapRect(LONG left, LONG top, LONG right, LONG bottom) const;
    const Q2DLtGeneral& GetCurrentTransform() const { return m_current; }
    const MappingState& GetState() const { return m_state; }
    // How often the current transform was rebuilt (each mapping change).
    int GetRebuildCount() const { return m_rebuilds; }

private:
    void UpdateTransform();
    void AddPoints(const ENHMETARECORD* pRecord, HDC hdc, bool small, bool closed);
    void AddPolyPolygon(const ENHMETARECORD* pRecord, HDC hdc, bool small);
    void AddStretched(const ENHMETARECORD* pRecord, bool dibits);
    // One text entry at the offset into the record.
    void AddTextEntry(const ENHMETARECORD* pRecord, size_t entry, HDC hdc, bool wide);

    // A saved state keeps the world transform with the mapping: the device
    // context restores both.
    struct SavedState {
        MappingState mapping;
        Q2DLtGeneral world;
    };

    MappingState m_state;
    std::vector<SavedState> m_saved;
    Q2DLtGeneral m_base;
    Q2DLtGeneral m_world;
    Q2DLtGeneral m_current;
    int m_rebuilds { 0 };
};
