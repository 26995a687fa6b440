#include "CAD/DxfReader.h"

#include <charconv>
#include <cmath>

namespace QuarnCADImport {

namespace {

constexpr size_t kMaxLine = 2049;

std::string Trim(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool CDxfReader::ReadLine(std::string& line)
{
    if (m_at >= m_size)
        return false;
    line.clear();
    while (m_at < m_size && m_data[m_at] != '\n') {
        // Tested before the push, so 2049 bytes pass and one more fails; a trailing '\r' counts.
        if (line.size() >= kMaxLine) {
            m_error = "a line is too long";
            return false;
        }
        line.push_back(m_data[m_at++]);
    }
    if (m_at < m_size)
        ++m_at;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool CDxfReader::Next(DxfGroup& group)
{
    // A group handed back is served again from m_last before any error is looked at or data read.
    if (m_pushedBack) {
        m_pushedBack = false;
        group = m_last;
        return true;
    }
    if (Failed())
        return false;
    std::string code;
    if (!ReadLine(code))
        return false;
    ++m_line;
    long long number = 0;
    if (!ToInt(Trim(code), number) || number < 0 || number > 1071) {
        m_error = "a group code is not a number from 0 to 1071";
        return false;
    }
    std::string value;
    if (!ReadLine(value)) {
        // Keeps ReadLine's own message when the value line was too long.
        if (!Failed())
            m_error = "the file ends inside a group";
        return false;
    }
    ++m_line;
    group.code = int(number);
    // Text values keep their blanks; names and numbers do not.
    group.value = (group.code >= 1 && group.code <= 4) ? value : Trim(value);
    m_last = group;
    return true;
}

// Numbers are read without regard to the process's locale.
bool CDxfReader::ToDouble(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 64)
        return false;
    const char* first = text.c_str();
    // from_chars takes a leading minus but no plus.
    if (*first == '+')
        ++first;
    double parsed = 0;
    const auto [end, error] = std::from_chars(first, text.c_str() + text.size(), parsed);
    // The whole text must be used up, so "1.5x" fails, and value stays untouched on failure.
    if (error != std::errc() || end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool CDxfReader::ToInt(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 24)
        return false;
    const char* first = text.c_str();
    if (*first == '+')
        ++first;
    long long parsed = 0;
    const auto [end, error] = std::from_chars(first, text.c_str() + text.size(), parsed);
    if (error != std::errc() || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

} // namespace QuarnCADImport
