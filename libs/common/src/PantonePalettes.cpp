/*
 * Loads named colours from the .ppl text files of a folder and looks them up by name.
 * CreateFromDirectory empties the shared instance and calls LoadFolder, which reads each file
 * whole and hands the text to Parse. Parse works line by line and skips what it cannot read, so
 * one bad line does not lose the file; a file that yields no colours is not kept. Find returns the
 * first match without regard to case, so the order of files and lines decides between duplicate
 * names.
 */
#include "Common/PantonePalettes.h"

#include "Common/FileName.h"

#include <afx.h>
#include <vnpath.h>
#include <vntext.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr std::uintmax_t kMaxFileSize = 4u << 20;
constexpr size_t kMaxColours = 100000;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The last whitespace-separated token, removed from text.
std::string_view PopToken(std::string_view& text)
{
    text = Trim(text);
    const size_t space = text.find_last_of(" \t");
    const std::string_view token = space == std::string_view::npos ? text : text.substr(space + 1);
    text = space == std::string_view::npos ? std::string_view() : Trim(text.substr(0, space));
    return token;
}

bool ParseByte(std::string_view token, int& value)
{
    // Three digits at most keep the sum far from overflow; 256 to 999 are refused at the end.
    if (token.empty() || token.size() > 3)
        return false;
    value = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

bool ParseHex(std::string_view token, COLORREF& rgb)
{
    if (token.size() != 7 || token[0] != '#')
        return false;
    DWORD value = 0;
    for (char c : token.substr(1)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F'                 ? c - 'A' + 10
                                                                : -1;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<DWORD>(digit);
    }
    // The text has red first while a COLORREF keeps red in the low byte: "#FF8000" is read as
    // 0xFF8000 and becomes 0x000080FF.
    rgb = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return true;
}

CString Wide(std::string_view text)
{
    const std::wstring wide = VnUtf8ToWide(text);
    return CString(wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace

QCPantonePalettes& QCPantonePalettes::Instance()
{
    static QCPantonePalettes instance;
    return instance;
}

int QCPantonePalettes::CreateFromDirectory(LPCTSTR folder)
{
    QCPantonePalettes& palettes = Instance();
    palettes.RemoveAll();
    return palettes.LoadFolder(folder);
}

bool QCPantonePalettes::Parse(std::string_view text, Palette& palette)
{
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a title or comment
    // there.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty() && palette.colours.size() < kMaxColours) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A line opening with '#' is a comment, so a hex colour counts only after a name.
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.substr(0, 6) == "Title=") {
            const std::string_view title = Trim(line.substr(6));
            if (!title.empty())
                palette.name = Wide(title);
            continue;
        }
        // Values are taken from the end because names may hold spaces. "Deep Blue 10 20 200" gives
        // blue 200, then green 20, then red 10, and leaves "Deep Blue" as the name.
        std::string_view rest = line;
        const std::string_view last = PopToken(rest);
        COLORREF rgb = 0;
        if (!ParseHex(last, rgb)) {
            int blue, green, red;
            if (!ParseByte(last, blue) || !ParseByte(PopToken(rest), green) || !ParseByte(PopToken(rest), red))
                continue;
            rgb = RGB(red, green, blue);
        }
        // Values with no name before them could not be looked up.
        if (rest.empty())
            continue;
        palette.colours.push_back({ Wide(rest), rgb });
    }
    return !palette.colours.empty();
}

int QCPantonePalettes::LoadFolder(LPCTSTR folder)
{
    if (!folder || !*folder)
        return 0;
    std::error_code error;
    const std::filesystem::path native = VnToNativePath(folder);
    if (native.empty() || !std::filesystem::is_directory(native, error))
        return 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(native, error)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".ppl" && entry.is_regular_file(error) && entry.file_size(error) <= kMaxFileSize)
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the palette order, and so the result of Find,
    // repeatable.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Palette palette;
        // The file's name without its extension serves until a Title line in the text replaces it.
        palette.name = Wide(file.stem().string());
        if (Parse(text, palette)) {
            m_palettes.push_back(std::move(palette));
            ++loaded;
        }
    }
    return loaded;
}

bool QCPantonePalettes::Find(LPCTSTR name, COLORREF& rgb) const
{
    if (!name)
        return false;
    for (const Palette& palette : m_palettes)
        for (const Colour& colour : palette.colours)
            if (colour.name.CompareNoCase(name) == 0) {
                rgb = colour.rgb;
                return true;
            }
    return false;
}
