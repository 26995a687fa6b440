// CDxfReader: the group pairs of an ASCII DXF file, a code line and a value
// line each. Lines end with LF or CR LF; a code is an integer from 0 to
// 1071; a value line is at most 2049 characters. Anything else ends the
// reading with an error.
#pragma once

#include <cstddef>
#include <string>

namespace QuarnCADImport {

struct DxfGroup {
    int code { -1 };
    std::string value;  // without the line end and trailing blanks of numbers
};

class CDxfReader
{
public:
    CDxfReader(const char* data, size_t size) : m_data(data), m_size(size) {}

    // The next pair; false at the end of the data or on an error.
    bool Next(DxfGroup& group);
    // Puts the last pair back, to be read again by Next.
    void PushBack() { m_pushedBack = true; }
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // The line of the last code read, from 1.
    size_t Line() const { return m_line; }

    // Values as numbers: false when the text is not one (or not finite).
    static bool ToDouble(const std::string& text, double& value);
    static bool ToInt(const std::string& text, long long& value);

private:
    bool ReadLine(std::string& line);

    const char* m_data;
    size_t m_size;
    size_t m_at { 0 };
    size_t m_line { 0 };
    std::string m_error;
    DxfGroup m_last;
    bool m_pushedBack { false };
};

} // namespace QuarnCADImport
