/*
 * Holds the arithmetic and the archive form of an effect's settings.
 */
#include <Quarn3dApplet/Parameters.h>

#include <cmath>

namespace Q3dApplet {

namespace {

constexpr double kParameterDegrees = 3.14159265358979323846 / 180.0;

} // namespace

bool Parameters::operator==(const Parameters& other) const
{
    // The drag counts too, so SetParameters clears it before comparing.
    return m_depth == other.m_depth && m_direction == other.m_direction && m_lightAngle == other.m_lightAngle &&
           m_lightElevation == other.m_lightElevation && m_ambient == other.m_ambient &&
           m_dragTurn == other.m_dragTurn && m_dragDepth == other.m_dragDepth;
}

void Parameters::GetExtrusion(double& dx, double& dy) const
{
    // A drag may take off more than the depth: 14400 with a drag of -20000 gives 0, not an
    // extrusion the other way.
    const double depth = std::fmax(0.0, m_depth + m_dragDepth);
    const double angle = (m_direction + m_dragTurn) * kParameterDegrees;
    dx = depth * std::cos(angle);
    dy = -depth * std::sin(angle);
}

void Parameters::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << s_nSchema << m_depth << m_direction << m_lightAngle << m_lightElevation << m_ambient;
        return;
    }
    LONG schema = 0;
    ar >> schema;
    if (schema != s_nSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Read into a separate object, so that a refused record leaves this one unchanged. Its drag
    // values are 0, so a successful read also ends a drag.
    Parameters read;
    ar >> read.m_depth >> read.m_direction >> read.m_lightAngle >> read.m_lightElevation >> read.m_ambient;
    const bool finite = std::isfinite(read.m_direction) && std::isfinite(read.m_lightAngle) &&
                        std::isfinite(read.m_lightElevation);
    // Comparisons with NaN are false, so the negated ranges refuse it for depth and ambient as
    // well.
    if (!finite || !(read.m_depth >= 0.0 && read.m_depth <= s_dMaxDepth) ||
        !(read.m_ambient >= 0.0 && read.m_ambient <= 1.0))
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    *this = read;
}

} // namespace Q3dApplet
