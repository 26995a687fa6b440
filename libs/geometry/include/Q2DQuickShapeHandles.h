// Q2DQuickShapeHandles: the handle values and maxima of one QuickShape as
// they were set or read, and the sound numbers its curves are built from
// (V and M): a maximum of 0 or less is the kind's own, a value is held to
// 0..maximum, and handles used as counts or angles stay within the kind's
// own range, so that damaged values cannot divide by zero or ask for
// millions of vertices.
#pragma once

class Q2DQuickShapeKind;

class Q2DQuickShapeHandles {
public:
    enum { MaxHandles = 4 };

    // No handle set; a null kind has no table, so M is the stored maximum.
    explicit Q2DQuickShapeHandles(const Q2DQuickShapeKind *pKind) : m_pKind(pKind) {}

    // Handles 0..3; other numbers are ignored.
    void Set(int n, int value, int maximum);
    // As stored; 0 for numbers outside 0..3.
    int GetValue(int n) const;
    int GetMaximum(int n) const;

    // The maximum and value that building uses for handle n (see above).
    int M(int n) const;
    int V(int n) const;

private:
    const Q2DQuickShapeKind *m_pKind { nullptr };
    int m_values[MaxHandles] {};
    int m_maxima[MaxHandles] {};
};
