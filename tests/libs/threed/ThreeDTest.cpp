// The 3-D library's transforms: the order in which steps act, the sense of each
// turn, and the vector algebra the 3-D transitions light their cards with.
#include <Quarn3D/Matrix.h>
#include <Quarn3D/Vector.h>

#include <gtest/gtest.h>

#include <numbers>

using Quarn3D::Matrix;
using Quarn3D::Vector;

namespace {

void ExpectNear(const Vector& got, const Vector& want)
{
    EXPECT_NEAR(got.X(), want.X(), 1e-6);
    EXPECT_NEAR(got.Y(), want.Y(), 1e-6);
    EXPECT_NEAR(got.Z(), want.Z(), 1e-6);
}

} // namespace

TEST(Quarn3DMatrix, TurnsAreRightHanded)
{
    const double quarter = std::numbers::pi / 2;
    struct Case { void (Matrix::*turn)(double); Vector from, to; };
    const Case cases[] = {
        { &Matrix::RotateX, { 0, 1, 0 }, { 0, 0, 1 } },
        { &Matrix::RotateY, { 0, 0, 1 }, { 1, 0, 0 } },
        { &Matrix::RotateZ, { 1, 0, 0 }, { 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        Matrix m;
        (m.*c.turn)(quarter);
        Vector p = c.from;
        m.MultPoint(p);
        ExpectNear(p, c.to);
    }
}

TEST(Quarn3DMatrix, TheLastStepCalledActsFirst)
{
    // Translate then turn: the point turns about the origin, then moves.
    Matrix m;
    m.MakeTranslation(10, 0, 0);
    m.RotateZ(std::numbers::pi / 2);
    ExpectNear(m * Vector(1, 0, 0), Vector(10, 1, 0));

    // Turning about a card's own centre line: move there, turn, move back.
    Matrix slat = Matrix::Translation(2, 0, 0);
    slat.RotateY(std::numbers::pi);
    slat.Translate(-2, 0, 0);
    ExpectNear(slat * Vector(2, 5, 0), Vector(2, 5, 0));
    ExpectNear(slat * Vector(3, 0, 0), Vector(1, 0, 0));

    // PostMult is the same as a step called on the matrix; PreMult puts it last.
    Matrix a = Matrix::Translation(0, 0, 4), b;
    b.RotateX(0.3);
    Matrix post = a, pre = b;
    post.PostMult(b);
    pre.PreMult(a);
    EXPECT_EQ(post, pre);
    Matrix called = a;
    called.RotateX(0.3);
    EXPECT_EQ(called, post);
}

TEST(Quarn3DVector, CrossNormalizeAndMagnitude)
{
    ExpectNear(Vector(1, 0, 0).Cross(Vector(0, 1, 0)), Vector(0, 0, 1));
    ExpectNear(Vector(2, 0, 0).Cross(Vector(0, -3, 0)), Vector(0, 0, -6));
    Vector v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.Magnitude(), 5);
    v.Normalize();
    ExpectNear(v, Vector(0.6f, 0, 0.8f));
    Vector zero;
    zero.Normalize();
    EXPECT_EQ(zero, Vector());
    EXPECT_FLOAT_EQ(Vector(1, 2, 3).Dot(Vector(4, -5, 6)), 12);
}
