#include <TestSupport/Programs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {
namespace {

// The program of that name on the search path; empty when there is none.
std::filesystem::path FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

int Spawn(const std::vector<std::string>& args, std::string* output)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while (started == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0)
        if (output != nullptr)
            output->append(buffer, size_t(got));
    close(fds[0]);
    if (started != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// An ffmpeg run that only makes media from ffmpeg's own generators (every
// input "-f lavfi -i ...", one output file, named last) writes the same bytes
// every time. Test suites make their fixtures that way in each test's
// process, so such a file is made once for the build, kept in its media
// cache, and copied from there afterwards. Answers -2 for runs of any other
// kind.
int RunFromMediaCache(const std::vector<std::string>& args)
{
#ifdef VN_TEST_MEDIA_CACHE
    if (args.size() < 4 || args[0] != "ffmpeg")
        return -2;
    const std::filesystem::path wanted = args.back();
    if (!wanted.is_absolute() || wanted.native().find('%') != std::string::npos)
        return -2;
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-i" && (i < 3 || args[i - 2] != "-f" || args[i - 1] != "lavfi"))
            return -2;
        if (!args[i].empty() && args[i][0] == '/')
            return -2;
    }
    // The key: the arguments but the output, and the ffmpeg that runs them.
    const std::filesystem::path program = FindProgram("ffmpeg");
    struct stat info {};
    if (program.empty() || stat(program.c_str(), &info) != 0)
        return -2;
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::string& text) {
        for (unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xFF) * 1099511628211ull;
    };
    for (size_t i = 0; i + 1 < args.size(); ++i)
        mix(args[i]);
    mix(program.native() + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtime));
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const std::filesystem::path folder = VN_TEST_MEDIA_CACHE;
    const std::filesystem::path kept = folder / (name + wanted.extension().string());
    std::error_code error;
    if (!std::filesystem::exists(kept, error)) {
        // Made beside the cache under a name of this process's own, then put in place whole.
        std::filesystem::create_directories(folder, error);
        const std::filesystem::path making = folder / (name + std::string(".") + std::to_string(getpid()) +
                                                       wanted.extension().string());
        std::vector<std::string> making_args(args.begin(), args.end() - 1);
        making_args.push_back(making.native());
        const int status = Spawn(making_args, nullptr);
        if (status != 0) {
            std::filesystem::remove(making, error);
            return status;
        }
        std::filesystem::rename(making, kept, error);
        if (error) {
            std::filesystem::remove(making, error);
            return -1;
        }
    }
    std::filesystem::copy_file(kept, wanted, std::filesystem::copy_options::overwrite_existing, error);
    return error ? -1 : 0;
#else
    (void)args;
    return -2;
#endif
}

} // namespace

bool HasProgram(const std::string& name)
{
    return !FindProgram(name).empty();
}

int RunProgram(const std::vector<std::string>& args, std::string* output)
{
    if (args.empty())
        return -1;
    if (output == nullptr) {
        const int status = RunFromMediaCache(args);
        if (status != -2)
            return status;
    }
    return Spawn(args, output);
}

} // namespace TestSupport
