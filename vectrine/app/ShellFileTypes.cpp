/*
 * Makes the desktop know the program's drawings, animations and templates and open them with it.
 * RegisterUserFileTypes finds the running executable, builds both texts from one table of document
 * types, compares them with the files in the user's data folder and writes those that differ. A
 * desktop tool is started only for a text that changed, so a start with nothing new writes nothing
 * and runs no process. Failures come back as a plain false, without a message.
 */
#include "app/ShellFileTypes.h"

#include <afxwin.h>
#include <vnfolders.h>
#include <vnprocess.h>
#include <vntext.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kPackageName = "quarn-vectrine.xml";
constexpr const char* kDesktopName = "quarn-vectrine.desktop";

struct DocumentType {
    const char* mimeType;
    const char* comment;
    const char* extension;
};

// Both texts loop over this table, so a new row reaches the package and the desktop entry
// together. Only the comment is escaped on the way; the type and the extension must stay free of
// markup characters and semicolons.
const DocumentType kDocumentTypes[] = {
    { "application/x-vectrine-drawing", "Vectrine drawing", "vnd" },
    { "application/x-vectrine-animation", "Vectrine animation", "vna" },
    { "application/x-vectrine-template", "Vectrine template", "vnx" },
};

constexpr DWORD kToolTimeoutMs = 30000;

// create_directories gives false for a folder that already exists, so the answer comes from asking
// afterwards whether a folder is there. The error_code forms report a failure without throwing.
bool MakeFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

// A file that is missing or cannot be opened reads as an empty string, which differs from both
// texts written here and so counts as changed. Binary mode keeps the bytes as they are for the
// comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written whole beside the old file and renamed over it.
bool WriteIfChanged(const std::string& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder + "/" + name;
    if (ReadFile(path) == text)
        return true;
    if (!MakeFolders(folder))
        return false;
    // The inner block closes the stream before the rename. The flush shows a failed open or a full
    // disk while the old file is still whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A tool of the desktop, by its name on the search path, with fixed
// arguments and no shell; nothing happens when it is not installed. A tool
// that hangs is left to finish on its own rather than hold up the start.
void RunTool(const wchar_t* tool, const std::string& argument)
{
    PROCESS_INFORMATION process {};
    if (!VnCreateProcess(tool, { tool, VnFileNameToWide(argument) }, &process))
        return;
    ::WaitForSingleObject(process.hProcess, kToolTimeoutMs);
    ::CloseHandle(process.hProcess);
}

// A desktop entry's Exec argument: quoted, with the characters the format
// reserves escaped.
std::string QuoteExecArgument(const std::string& text)
{
    // Example: a$b becomes a\\$b within the quotes. The entry's string escapes turn the two
    // backslashes into one, and the quoting rule then reads \$ as a plain dollar sign. A percent
    // sign is doubled because a single one would begin a field code.
    std::string quoted = "\"";
    // Each reserved character takes a backslash inside the quotes, and
    // every backslash is doubled again by the entry's string escapes.
    for (const char c : text) {
        if (c == '\\')
            quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            quoted += std::string("\\\\") + c;
        else if (c == '%')
            quoted += "%%";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// Quotation marks stay as they are, since the result is placed between tags and not in an
// attribute.
std::string EscapeXml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string ExecutablePath()
{
    wchar_t path[4096];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, 4096);
    // A path that does not fit is cut and the buffer size, 4096, returned, so that length counts
    // as a failure too.
    if (length == 0 || length >= 4096)
        return std::string();
    return VnWideToFileName(std::wstring_view(path, length));
}

} // namespace

UserFileTypeFolders GetUserFileTypeFolders()
{
    const std::string data = VnGetUserFolder(VnUserFolder::DataHome);
    if (data.empty())
        return {};
    return { data + "/mime/packages", data + "/applications" };
}

std::string MakeMimePackage()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const DocumentType& type : kDocumentTypes) {
        text += std::string("  <mime-type type=\"") + type.mimeType + "\">\n";
        text += std::string("    <comment>") + EscapeXml(type.comment) + "</comment>\n";
        text += std::string("    <glob pattern=\"*.") + type.extension + "\"/>\n";
        text += "  </mime-type>\n";
    }
    text += "</mime-info>\n";
    return text;
}

std::string MakeDesktopEntry(const std::string& exePath, const std::string& name)
{
    std::string types;
    for (const DocumentType& type : kDocumentTypes)
        types += std::string(type.mimeType) + ";";
    // A line break would end the Name line and let the rest be read as another key.
    std::string clean;
    for (const char c : name)
        clean += (c == '\n' || c == '\r') ? ' ' : c;
    // The %f stays outside the quotes because it is a field code, which the desktop replaces with
    // the path of one file.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name="
           + clean
           + "\n"
             "Exec="
           + QuoteExecArgument(exePath)
           + " %f\n"
             "MimeType="
           + types
           + "\n"
             "Categories=Graphics;VectorGraphics;\n"
             "Terminal=false\n";
}

bool RegisterUserFileTypes(const CDocTemplate& docTemplate)
{
    const std::string exePath = ExecutablePath();
    if (exePath.empty())
        return false;
    // The program's name: the first of the template's document strings,
    // read from the text since the template keeps that field to itself.
    CString title;
    if (!AfxExtractSubString(title, docTemplate.m_strDocStrings, CDocTemplate::windowTitle) || title.IsEmpty())
        title = L"Vectrine";
    std::string name;
    for (int i = 0; i < title.GetLength(); ++i)
        name += title[i] < 0x80 ? static_cast<char>(title[i]) : '?';

    const UserFileTypeFolders folders = GetUserFileTypeFolders();
    if (folders.mimePackages.empty())
        return false;
    const std::string package = MakeMimePackage();
    const std::string entry = MakeDesktopEntry(exePath, name);
    // Compared before the writing: afterwards both files hold the new texts, and whether a
    // database needs a refresh could no longer be told.
    const bool packageChanged = ReadFile(folders.mimePackages + "/" + kPackageName) != package;
    const bool entryChanged = ReadFile(folders.applications + "/" + kDesktopName) != entry;
    if (!WriteIfChanged(folders.mimePackages, kPackageName, package)
        || !WriteIfChanged(folders.applications, kDesktopName, entry))
        return false;
    // This tool wants the folder above the packages, so the last part is cut: data/mime/packages
    // gives data/mime.
    if (packageChanged)
        RunTool(L"update-mime-database", folders.mimePackages.substr(0, folders.mimePackages.rfind('/')));
    if (entryChanged)
        RunTool(L"update-desktop-database", folders.applications);
    // A tool that is not installed leaves the result true, for the files themselves are in place.
    return true;
}
