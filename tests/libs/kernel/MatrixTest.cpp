// Small matrices: products in the row-vector order, inverses, sizes beyond the
// inline storage.
#include <Kernel/Matrix.h>

#include <gtest/gtest.h>

using Matrix = Kernel::CMatrix<double>;

namespace {

// Fills matrices row by row from a flat list, for tests of products, inverses and storage. The
// list must hold at least rows * cols values, as the iterator is not checked against its end.
// Points are single rows standing left of the matrix, so in a product the left factor acts first.
Matrix Make(int rows, int cols, std::initializer_list<double> values)
{
    Matrix m(rows, cols);
    auto it = values.begin();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m(r, c) = *it++;
    return m;
}

} // namespace

TEST(Matrix, ProductsFollowTheRowVectorOrder)
{
    Matrix scale = Make(3, 3, { 2, 0, 0, 0, 3, 0, 0, 0, 1 });
    Matrix shift = Make(3, 3, { 1, 0, 0, 0, 1, 0, 10, 20, 1 });
    // Scale followed by shift moves the point (1, 1) to (12, 23).
    Matrix m = scale;
    m.PostMultiply(shift);
    Matrix point = Make(1, 3, { 1, 1, 1 });
    EXPECT_EQ(point * m, Make(1, 3, { 12, 23, 1 }));
    Matrix other = scale;
    // Now the shift acts first: (1, 1) goes to (11, 21) and is then scaled to (22, 63).
    other.PreMultiply(shift);
    EXPECT_EQ(point * other, Make(1, 3, { 22, 63, 1 }));
    // Sizes that do not fit give an empty matrix.
    EXPECT_EQ((point * point).GetRows(), 0);
}

TEST(Matrix, GainMatrixScalesAndTestsForZero)
{
    Matrix gains = Matrix::Identity(2);
    EXPECT_TRUE(gains.IsIdentity(0.0));
    gains *= -0.5;
    EXPECT_EQ(gains, Make(2, 2, { -0.5, 0, 0, -0.5 }));
    EXPECT_FALSE(gains.IsZero(1e-24));
    // The entries are now -5e-31, below the tolerance of 1e-24.
    gains *= 1e-30;
    EXPECT_TRUE(gains.IsZero(1e-24));
    Matrix copy;
    copy = gains;
    EXPECT_EQ(copy, gains);
}

TEST(Matrix, InverseOrNoneForASingularMatrix)
{
    // The second matrix has 0 in its top left corner, so elimination that never exchanged rows
    // would divide by zero.
    for (const Matrix& m : { Make(2, 2, { 4, 7, 2, 6 }), Make(3, 3, { 0, 2, 1, 1, 0, 0, 3, 1, 2 }) }) {
        Matrix inverse;
        ASSERT_TRUE(m.Inverse(inverse, 1e-10));
        EXPECT_TRUE((m * inverse).IsIdentity(1e-12));
    }
    Matrix singular = Make(2, 2, { 1, 2, 2, 4 });
    // Set to the identity beforehand, so that a failed inversion writing into its output would
    // show.
    Matrix untouched = Matrix::Identity(2);
    EXPECT_FALSE(singular.Inverse(untouched, 1e-10));
    EXPECT_TRUE(untouched.IsIdentity(0.0));
    EXPECT_FALSE(Make(2, 3, { 1, 0, 0, 0, 1, 0 }).Inverse(untouched, 1e-10));
}

TEST(Matrix, LargeMatricesLiveOutsideTheObject)
{
    Matrix big(5, 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            big(i, j) = i == j ? 2.0 : (i + j) * 0.01;
    Matrix copy(big);
    // The copy needs storage of its own: writing to it must leave the original's 2.0 alone.
    copy(4, 4) = 9.0;
    EXPECT_EQ(big(4, 4), 2.0);
    Matrix inverse;
    ASSERT_TRUE(big.Inverse(inverse, 1e-10));
    EXPECT_TRUE((big * inverse).IsIdentity(1e-12));
    EXPECT_EQ(big.Transpose()(1, 3), big(3, 1));
    EXPECT_FALSE(Matrix().Create(-1, 2));
}
