/*
 * Reads whole files from disk or from memory and does the path arithmetic for finding them. A read
 * that fails gives nullopt, so an empty file stays distinct from a missing one.
 */
#include "FileSystem.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Vnrc {

std::optional<std::string> DiskFileSystem::Read(const std::string &path)
{
    // With an error code the check reports a bad path as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool DiskFileSystem::IsFile(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> MemoryFileSystem::Read(const std::string &path)
{
    auto it = m_files.find(path);
    if (it == m_files.end()) return std::nullopt;
    return it->second;
}

std::string NormalizeSlashes(std::string path)
{
    for (auto &c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string DirectoryOf(const std::string &path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string JoinPath(const std::string &dir, const std::string &relative)
{
    std::string rel = NormalizeSlashes(relative);
    // A rooted `relative` ignores `dir`, and an empty `dir`, as DirectoryOf returns for "a.rc",
    // adds nothing. Normalising then folds "res/../a.h" into "a.h", so different spellings give
    // one name.
    std::filesystem::path p = (dir.empty() || (!rel.empty() && rel[0] == '/'))
        ? std::filesystem::path(rel)
        : std::filesystem::path(dir) / rel;
    std::string out = p.lexically_normal().generic_string();
    return out.empty() ? std::string(".") : out;
}

} // namespace Vnrc
