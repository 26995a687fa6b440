// Where the compiler reads scripts, headers and data files from: the disk,
// or (for tests) a set of files held in memory.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Vnrc {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::optional<std::string> Read(const std::string &path) = 0;
    virtual bool IsFile(const std::string &path) = 0;
};

class DiskFileSystem : public FileSystem {
public:
    std::optional<std::string> Read(const std::string &path) override;
    bool IsFile(const std::string &path) override;
};

class MemoryFileSystem : public FileSystem {
public:
    void Add(const std::string &path, std::string contents) { m_files[path] = std::move(contents); }
    std::optional<std::string> Read(const std::string &path) override;
    bool IsFile(const std::string &path) override { return m_files.count(path) != 0; }

private:
    std::map<std::string, std::string> m_files;
};

// Paths in scripts may use backslashes; they are folders all the same.
std::string NormalizeSlashes(std::string path);
std::string DirectoryOf(const std::string &path);
std::string JoinPath(const std::string &dir, const std::string &relative);

} // namespace Vnrc
