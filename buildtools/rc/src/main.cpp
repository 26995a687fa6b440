// vnrc: compiles a resource script into a C++ source file that carries the
// resources of one module (see CppEmitter.h).
//
//   vnrc [-I dir]... [-D name[=value]]... [-l langid] [--depfile file]
//        [--tag name] [--list] -o out.cpp script.rc
#include "Compiler.h"
#include "CppEmitter.h"
#include "Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: vnrc [-I dir]... [-D name[=value]]... [-l langid] [--depfile file] [--tag name]"
                 " [--list] -o out.cpp script.rc\n";
    return 2;
}

// Writes beside the target and then renames, so a failed write leaves the previous file untouched
// and a build does not pick up half an output.
bool WriteFileAtomically(const std::string &path, const std::string &contents)
{
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Closed before the test so that an error while flushing the last bytes is seen too, and
        // before the rename, because Windows may refuse to move an open file.
        out.close();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string EscapeMake(const std::string &path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    Vnrc::CompileOptions options;
    std::string output, depfile, tag, script;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Returns the rest of the argument when the value is attached, as in -Idir, and otherwise
        // consumes the next argument by moving i. Options matched by their full spelling, such as
        // -o, have nothing attached and take the next one.
        auto value = [&](const std::string &flag) -> std::string {
            if (a.size() > flag.size()) return a.substr(flag.size());
            if (i + 1 >= argc) {
                std::cerr << "vnrc: " << flag << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a.rfind("-I", 0) == 0) {
            options.includeDirs.push_back(Vnrc::NormalizeSlashes(value("-I")));
        } else if (a.rfind("-D", 0) == 0) {
            std::string d = value("-D");
            // Splits at the first '=': A=1=2 defines A as "1=2", A= defines it as empty, and a
            // bare A defines it as "1".
            auto eq = d.find('=');
            options.defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
        } else if (a == "-l") {
            // Base 0 accepts both 0x409 and 1033, but reads a leading 0 as octal.
            options.defaultLanguage = static_cast<uint16_t>(std::strtoul(value("-l").c_str(), nullptr, 0));
        } else if (a == "-o") {
            output = value("-o");
        } else if (a == "--depfile") {
            depfile = value("--depfile");
        } else if (a == "--tag") {
            tag = value("--tag");
        } else if (a == "--list") {
            list = true;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "vnrc: unknown option " << a << "\n";
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    // The output may be left out only with --list, which then prints the table without writing a
    // file.
    if (script.empty() || (output.empty() && !list)) return Usage();

    Vnrc::DiskFileSystem fs;
    Vnrc::CompileResult result;
    // Compilation finishes before anything is written, so a script error leaves an existing output
    // as it was. The exit code is 1 here and 2 for a wrong command line.
    try {
        result = Vnrc::CompileScript(fs, Vnrc::NormalizeSlashes(script), options);
    } catch (const Vnrc::CompileError &e) {
        std::cerr << e.diagnostic().Format() << "\n";
        return 1;
    }

    if (list) {
        for (const auto &r : result.resources)
            std::printf("%-12s %-24s 0x%04X %8zu\n", r.type.Describe().c_str(), r.name.Describe().c_str(),
                        r.language, r.data.size());
    }
    if (!output.empty()) {
        // Without --tag the output's name supplies it: gen/app_res.cpp gives app_res.
        if (tag.empty()) tag = std::filesystem::path(output).stem().string();
        // Only the file name goes into the output, so that the same script
        // compiles to the same bytes in any build folder (and hits the cache).
        std::string source = std::filesystem::path(script).filename().string();
        if (!WriteFileAtomically(output, Vnrc::EmitCpp(result.resources, tag, source))) {
            std::cerr << "vnrc: cannot write " << output << "\n";
            return 1;
        }
        // Written after the output has succeeded, and skipped when no output was asked for, since
        // the output is the target of the rule.
        if (!depfile.empty()) {
            std::string deps = EscapeMake(output) + ":";
            for (const auto &d : result.dependencies) deps += " \\\n  " + EscapeMake(d);
            deps += "\n";
            if (!WriteFileAtomically(depfile, deps)) {
                std::cerr << "vnrc: cannot write " << depfile << "\n";
                return 1;
            }
        }
    }
    return 0;
}
