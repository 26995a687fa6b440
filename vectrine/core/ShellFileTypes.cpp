/*
 * Registers the program's document types for the current user on a freedesktop system. It builds a
 * MIME package and a desktop entry as text, writes each into the user's data folder only when it
 * differs from the file there, and then runs the database tool for each file that changed. A run
 * with nothing new therefore writes nothing and starts no tool.
 */
#include "core/ShellFileTypes.h"

#include <afxwin.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kPackageName = "quarn-vectrine.xml";
constexpr const char* kDesktopName = "quarn-vectrine.desktop";

struct DocumentType {
    const char* mimeType;
    const char* comment;
    const char* extension;
};

const DocumentType kDocumentTypes[] = {
    { "application/x-vectrine-drawing", "Vectrine drawing", "vnd" },
    { "application/x-vectrine-animation", "Vectrine animation", "vna" },
    { "application/x-vectrine-template", "Vectrine template", "vnx" },
};

bool MakeFolders(const std::string& path)
{
    // Makes each parent in turn: "/home/u/x" gives "/home", "/home/u", then the whole path. The
    // search starts at 1 because the leading slash would yield an empty name. A folder that exists
    // already counts as made.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// A file that can't be opened reads as empty, so it differs from the text to be written.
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
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // readers see either the old file or the new one.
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
// arguments and no shell; nothing happens when it is not installed.
void RunTool(const char* tool, const std::string& argument)
{
    std::string program = tool;
    char* const argv[] = { program.data(), const_cast<char*>(argument.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawnp(&pid, tool, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        // Waits for the tool to end, trying again when a signal interrupts. Its exit status is not
        // used.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// A desktop entry's Exec argument: quoted, with the characters the format
// reserves escaped.
std::string QuoteExecArgument(const std::string& text)
{
    std::string quoted = "\"";
    // Each reserved character takes a backslash inside the quotes, and
    // every backslash is doubled again by the entry's string escapes.
    for (const char c : text) {
        // Four backslashes are written for one: the entry's string escapes halve them to two, and
        // the quoting rule leaves one. A dollar sign gets two backslashes, which end as one before
        // it. A percent sign is doubled because a single one starts a field code such as %f.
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

// Quotes are left alone, so the result suits element text and not attribute values.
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
    char path[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    return path;
}

} // namespace

UserFileTypeFolders GetUserFileTypeFolders()
{
    std::string data;
    // The variable counts only as an absolute path; otherwise the folder comes from HOME, or from
    // /tmp when that is unset or empty.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        data = xdg;
    } else {
        const char* home = std::getenv("HOME");
        data = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    // "/data//" becomes "/data", while a lone "/" is kept.
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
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
    // A line break in the name would end the Name line and start another key, so it becomes a
    // space.
    std::string clean;
    for (const char c : name)
        clean += (c == '\n' || c == '\r') ? ' ' : c;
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
    // The program's name: the first of the template's document strings.
    CString title;
    if (!docTemplate.GetDocString(title, CDocTemplate::windowTitle) || title.IsEmpty())
        title = L"Vectrine";
    std::string name;
    // Only ASCII goes into the entry's name; any other character becomes a question mark.
    for (int i = 0; i < title.GetLength(); ++i)
        name += title[i] < 0x80 ? static_cast<char>(title[i]) : '?';

    const UserFileTypeFolders folders = GetUserFileTypeFolders();
    const std::string package = MakeMimePackage();
    const std::string entry = MakeDesktopEntry(exePath, name);
    // Compared before writing, because afterwards both files match and the tools would never run.
    const bool packageChanged = ReadFile(folders.mimePackages + "/" + kPackageName) != package;
    const bool entryChanged = ReadFile(folders.applications + "/" + kDesktopName) != entry;
    if (!WriteIfChanged(folders.mimePackages, kPackageName, package)
        || !WriteIfChanged(folders.applications, kDesktopName, entry))
        return false;
    // The tool takes the mime folder, so the last part, "packages", is cut off. A missing tool
    // does not make the registration fail.
    if (packageChanged)
        RunTool("update-mime-database", folders.mimePackages.substr(0, folders.mimePackages.rfind('/')));
    if (entryChanged)
        RunTool("update-desktop-database", folders.applications);
    return true;
}
