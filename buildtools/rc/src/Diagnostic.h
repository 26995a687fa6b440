// Errors the compiler reports: "file(line): message", as build tools and
// editors expect them.
#pragma once

#include <stdexcept>
#include <string>

namespace Vnrc {

struct Diagnostic {
    std::string file;
    int line { 0 };
    std::string message;

    std::string Format() const
    {
        if (file.empty()) return message;
        return file + "(" + std::to_string(line) + "): " + message;
    }
};

// Thrown at the first error; the compiler stops there, like the classic tool.
class CompileError : public std::runtime_error {
public:
    explicit CompileError(Diagnostic d) : std::runtime_error(d.Format()), m_diagnostic(std::move(d)) {}
    const Diagnostic &diagnostic() const { return m_diagnostic; }

private:
    Diagnostic m_diagnostic;
};

} // namespace Vnrc
