// Poly-polygons of the older style outlines: the points of every polygon one
// after another with a count per polygon, and an owning list of them with a
// flag per record (1 for the records line ends add).
#pragma once

#include "model/base/ArrayLong.h"
#include "model/base/ArrayPoint.h"
#include "model/base/ArrayShort.h"

#include <afxcoll.h>

class CArrayPolyPoint
{
public:
    CArrayPolyPoint() = default;
    CArrayPolyPoint(const CArrayPolyPoint& other) : m_points(other.m_points), m_counts(other.m_counts) {}
    CArrayPolyPoint& operator=(const CArrayPolyPoint& other)
    {
        if (this != &other) {
            m_points.Copy(other.m_points);
            m_counts.Copy(other.m_counts);
        }
        return *this;
    }

    void RemoveAll();
    // Appends the points and their number (also when it is 0).
    void AddPolygon(const CArrayPoint& points);
    void Draw(CDC* dc) const;
    // Every polygon ends where it began; false for none.
    bool IsClosed() const;
    int GetPolygonCount() const { return m_counts.GetSize(); }

    CArrayPoint m_points;
    CArrayLong m_counts;
};

class CPolyPointList
{
public:
    CPolyPointList() { m_records.SetSize(0, 16); }
    ~CPolyPointList() { RemoveAll(); }
    CPolyPointList(const CPolyPointList&) = delete;
    CPolyPointList& operator=(const CPolyPointList&) = delete;

    int GetSize() const { return static_cast<int>(m_records.GetSize()); }
    CArrayPolyPoint* GetAt(int index) const { return static_cast<CArrayPolyPoint*>(m_records.GetAt(index)); }
    short GetFlag(int index) const { return m_flags[index]; }

    // Takes the record.
    void Add(CArrayPolyPoint* record, int flag);
    // Any non-zero flag is stored as 1.
    void SetFlag(int index, int flag);
    // Deletes the records from n on, or appends empty ones with flag 0.
    void SetSize(int n);
    void RemoveAt(int index, int n = 1);
    void RemoveAll();
    CRect GetBoundingRect() const;

private:
    CPtrArray m_records;
    CArrayShort m_flags;
};
