// Measures the text node tool fits text with: the leading scale that makes
// a column's text a given height, and the letter spacing that makes its
// lines a given width.
#pragma once

namespace Story {
class CColumn;
struct CLine;
}

double GetLeadingScaleToHeight(const Story::CColumn& column, double height);
double GetLetterSpaceToWidth(const Story::CColumn& column, const Story::CLine& line, double width);
double GetLetterSpaceToWidth(const Story::CColumn& column, double width);
double GetWidthWithLetterSpace(const Story::CColumn& column, const Story::CLine& line, double factor);
double GetWidthWithLetterSpace(const Story::CColumn& column, double factor);
