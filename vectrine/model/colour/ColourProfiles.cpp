/*
 * Finds colour profiles by name and lists those fit for a given use. Both jobs walk the folders of
 * ProfileFolders in order, the user's own before the system's, and go down a limited number of
 * levels. Names are compared without case and entries are sorted before use, so the same files
 * give the same answer on each run. Paths are handled in native form inside and turned into the
 * program's form on the way out.
 */
#include "model/colour/ColourProfiles.h"

#include <QuarnGDI/colour/GDIColourTransform.h>

#include <vnpath.h>
#include <vntext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

const wchar_t* const kDefaultRgbProfileName = L"sRGB Colour Space Profile.icm";
const wchar_t* const kDefaultCmykProfileName = L"EuroscaleCoated.icc";

namespace {

namespace fs = std::filesystem;

// Nothing below these is a profile, however deep a folder goes.
constexpr int kDeepestFolder = 4;

std::vector<fs::path> ProfileFolders()
{
    std::vector<fs::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty variable counts as unset; joined with "icc" it would give a path relative to the
    // current folder.
    if (dataHome && *dataHome)
        folders.emplace_back(fs::path(dataHome) / "icc");
    if (home && *home) {
        folders.emplace_back(fs::path(home) / ".local" / "share" / "icc");
        folders.emplace_back(fs::path(home) / ".color" / "icc");
    }
    // The order of this list is the order of precedence: a profile in one of the folders above is
    // found before one of the same name here.
    folders.emplace_back("/usr/local/share/color/icc");
    folders.emplace_back("/usr/share/color/icc");
    folders.emplace_back("/var/lib/color/icc");
    return folders;
}

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // tolower is defined only for unsigned char values and EOF, so plain chars, which may be
    // negative, are cast first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The first regular file of that name (case aside) in the folder or below.
fs::path FindIn(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {};
    // In name order, so that the answer does not depend on the order the
    // disk lists them in.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path());
    // Where "A.icc" and "a.icc" lie side by side, the sort puts "A.icc" first and it is the one
    // returned.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        if (SameNameNoCase(file.filename().string(), name))
            return file;
    return {};
}

fs::path FindBelow(const fs::path& folder, const std::string& name, int depth)
{
    // A file in the folder itself wins over one of the same name further down.
    if (fs::path found = FindIn(folder, name); !found.empty())
        return found;
    // The top folder has depth 0, so files are looked for down to four levels below it and no
    // further.
    if (depth >= kDeepestFolder)
        return {};
    std::error_code error;
    std::vector<fs::path> subFolders;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            subFolders.push_back(it->path());
    std::sort(subFolders.begin(), subFolders.end());
    for (const fs::path& sub : subFolders)
        if (fs::path found = FindBelow(sub, name, depth + 1); !found.empty())
            return found;
    return {};
}

CString ProgramForm(const fs::path& path)
{
    return CString(VnFromNativePath(path.string()).c_str());
}

} // namespace

CString ResolveColourProfile(LPCTSTR name)
{
    const CString text = name ? name : L"";
    if (text.IsEmpty())
        return CString();
    // The standard RGB name gives the built-in profile without a look at the disk, even where a
    // file of that name exists.
    if (text.CompareNoCase(kDefaultRgbProfileName) == 0)
        return QuarnGDI::CT_BUILTIN_SRGB;
    // A path names its file, and only that.
    if (text.FindOneOf(L"\\/") >= 0) {
        const std::string native = VnToNativePath(text.GetString());
        std::error_code error;
        return !native.empty() && fs::is_regular_file(native, error) ? ProgramForm(native) : CString();
    }
    // Without a separator in it, the text can only match a file name within the profile folders.
    const std::string bare = VnWideToFileName(text.GetString());
    for (const fs::path& folder : ProfileFolders())
        if (fs::path found = FindBelow(folder, bare, 0); !found.empty())
            return ProgramForm(found);
    if (text.CompareNoCase(kDefaultCmykProfileName) == 0)
        for (const fs::path& folder : ProfileFolders())
            if (fs::path found = FindBelow(folder / "ghostscript", "default_cmyk.icc", 0); !found.empty())
                return ProgramForm(found);
    return CString();
}

namespace {

bool Offers(ColourProfileUse use, const QuarnGDI::ColourProfileInfo& info)
{
    // A profile can serve more than one use: a CMYK output profile is offered under both Cmyk and
    // Printer. An RGB output profile appears only under Printer, unless it is also marked as a
    // display profile.
    switch (use) {
    case ColourProfileUse::Rgb: return info.rgb && !info.output;
    case ColourProfileUse::Cmyk: return info.cmyk;
    case ColourProfileUse::Monitor: return info.rgb && info.display;
    case ColourProfileUse::Printer: return info.output;
    }
    return false;
}

void ListBelow(const fs::path& folder, int depth, ColourProfileUse use, std::vector<std::string>& seen,
               CStringArray& pairs)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    std::vector<fs::path> files, subFolders;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // is_directory follows links, so the link test is what keeps linked folders out. Links to
        // regular files still count as files.
        if (it->is_symlink(error) && it->is_directory(error))
            continue;
        if (it->is_directory(error))
            subFolders.push_back(it->path());
        else if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // A name already listed is not listed again, which also covers a folder reached twice, as
        // when XDG_DATA_HOME is ~/.local/share. The test comes before DescribeProfile to spare
        // looking into the file.
        if (std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return SameNameNoCase(s, name); }))
            continue;
        QuarnGDI::ColourProfileInfo info;
        if (!QuarnGDI::CGDIColourTransform::DescribeProfile(ProgramForm(file), info) || !Offers(use, info))
            continue;
        seen.push_back(name);
        const CString fileName(VnFileNameToWide(name).c_str());
        // Entries go in twos, the text to show and then the file name, so the array's length stays
        // even. A profile without a description shows its file name.
        pairs.Add(info.description.IsEmpty() ? fileName : info.description);
        pairs.Add(fileName);
    }
    if (depth >= kDeepestFolder)
        return;
    std::sort(subFolders.begin(), subFolders.end());
    for (const fs::path& sub : subFolders)
        ListBelow(sub, depth + 1, use, seen, pairs);
}

} // namespace

void ListColourProfiles(ColourProfileUse use, CStringArray& pairs)
{
    pairs.RemoveAll();
    // Shared by all the folders, so that names stay unique over the whole list and not just within
    // one folder.
    std::vector<std::string> seen;
    for (const fs::path& folder : ProfileFolders())
        ListBelow(folder, 0, use, seen, pairs);
}
