// A small dense matrix of rows and columns: the 2 x 2 channel and gain matrices of
// the audio mixer, the 3 x 3 matrices of plane transforms, the colour-sample
// matrices of mesh fills. Matrices of up to 16 elements live inside the object.
// Points are row vectors, so "a followed by b" is a * b (PostMultiply).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kernel {

template <class T>
class CMatrix
{
public:
    CMatrix() = default;
    // Zero-filled.
    CMatrix(int rows, int cols) { Create(rows, cols); }
    static CMatrix Identity(int size)
    {
        CMatrix m(size, size);
        m.SetIdentity();
        return m;
    }

    // Resizes to rows x cols of zeros; false (and 0 x 0) for a negative size or
    // one whose element count does not fit an int.
    bool Create(int rows, int cols)
    {
        bool valid = rows >= 0 && cols >= 0 && (long long)rows * cols <= 0x7FFFFFFF;
        m_rows = valid ? rows : 0;
        m_cols = valid ? cols : 0;
        m_heap.assign(Count() > kInline ? size_t(Count()) : 0, T());
        std::fill(m_inline, m_inline + kInline, T());
        return valid;
    }

    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }
    bool IsSquare() const { return m_rows == m_cols; }

    // Unchecked: callers stay inside the size they made.
    T& operator()(int row, int col) { return Data()[row * m_cols + col]; }
    const T& operator()(int row, int col) const { return Data()[row * m_cols + col]; }
    T Get(int row, int col) const { return (*this)(row, col); }
    void Set(int row, int col, T value) { (*this)(row, col) = value; }

    void SetZero() { std::fill(Data(), Data() + Count(), T()); }
    // Ones on the leading diagonal, zeros elsewhere.
    void SetIdentity()
    {
        SetZero();
        for (int i = 0; i < std::min(m_rows, m_cols); ++i)
            (*this)(i, i) = T(1);
    }
    // Every element within the tolerance of 0.
    bool IsZero(T tolerance) const
    {
        return std::all_of(Data(), Data() + Count(), [&](T v) { return std::abs(v) <= tolerance; });
    }
    bool IsIdentity(T tolerance) const
    {
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                if (std::abs((*this)(r, c) - (r == c ? T(1) : T(0))) > tolerance)
                    return false;
        return true;
    }

    bool operator==(const CMatrix& other) const
    {
        return m_rows == other.m_rows && m_cols == other.m_cols && std::equal(Data(), Data() + Count(), other.Data());
    }
    bool operator!=(const CMatrix& other) const { return !(*this == other); }

    // The product; a 0 x 0 matrix when the sizes do not fit.
    CMatrix operator*(const CMatrix& other) const
    {
        if (m_cols != other.m_rows)
            return CMatrix();
        CMatrix product(m_rows, other.m_cols);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < other.m_cols; ++c) {
                T sum = T();
                for (int k = 0; k < m_cols; ++k)
                    sum += (*this)(r, k) * other(k, c);
                product(r, c) = sum;
            }
        return product;
    }
    CMatrix& operator*=(const CMatrix& other) { return *this = *this * other; }
    CMatrix& operator*=(T factor)
    {
        std::for_each(Data(), Data() + Count(), [&](T& v) { v *= factor; });
        return *this;
    }
    CMatrix operator*(T factor) const { return CMatrix(*this) *= factor; }

    // This matrix followed by m: this = this * m.
    void PostMultiply(const CMatrix& m) { *this = *this * m; }
    // m followed by this matrix: this = m * this.
    void PreMultiply(const CMatrix& m) { *this = m * *this; }

    CMatrix Transpose() const
    {
        CMatrix t(m_cols, m_rows);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                t(c, r) = (*this)(r, c);
        return t;
    }

    // The inverse by elimination with partial pivoting. False, and out untouched,
    // for a matrix that is not square or whose pivot falls to the tolerance.
    bool Inverse(CMatrix& out, T tolerance) const
    {
        if (!IsSquare())
            return false;
        const int n = m_rows;
        CMatrix a(*this);
        CMatrix inv = Identity(n);
        for (int col = 0; col < n; ++col) {
            int pivot = col;
            for (int r = col + 1; r < n; ++r)
                if (std::abs(a(r, col)) > std::abs(a(pivot, col)))
                    pivot = r;
            if (!(std::abs(a(pivot, col)) > tolerance))
                return false;
            if (pivot != col)
                for (int c = 0; c < n; ++c) {
                    std::swap(a(pivot, c), a(col, c));
                    std::swap(inv(pivot, c), inv(col, c));
                }
            T scale = T(1) / a(col, col);
            for (int c = 0; c < n; ++c) {
                a(col, c) *= scale;
                inv(col, c) *= scale;
            }
            for (int r = 0; r < n; ++r) {
                if (r == col || a(r, col) == T())
                    continue;
                T f = a(r, col);
                for (int c = 0; c < n; ++c) {
                    a(r, c) -= f * a(col, c);
                    inv(r, c) -= f * inv(col, c);
                }
            }
        }
        out = inv;
        return true;
    }

private:
    static constexpr int kInline = 16;

    int Count() const { return m_rows * m_cols; }
    T* Data() { return Count() > kInline ? m_heap.data() : m_inline; }
    const T* Data() const { return Count() > kInline ? m_heap.data() : m_inline; }

    int m_rows { 0 };
    int m_cols { 0 };
    T m_inline[kInline] {};
    std::vector<T> m_heap;
};

} // namespace Kernel
