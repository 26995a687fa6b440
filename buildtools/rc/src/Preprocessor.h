// The C preprocessor subset of resource scripts: #include, #define (object
// and function-like), #undef, #if/#ifdef/#ifndef/#elif/#else/#endif,
// #pragma code_page and comments. Headers (.h, .c) contribute only their
// directives, as the classic compiler treats them.
#pragma once

#include "FileSystem.h"
#include "Token.h"

#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vnrc {

struct PreprocessedScript {
    std::vector<Token> tokens;
    std::vector<std::string> files;        // Token::file indexes this
    std::vector<std::string> lines;        // Token::lineText indexes this
    std::vector<std::string> dependencies; // every file read, in order
};

struct PreprocessorOptions {
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines; // name, body
};

class Preprocessor {
public:
    Preprocessor(FileSystem &fs, PreprocessorOptions options);
    PreprocessedScript Run(const std::string &mainPath);

private:
    struct Macro {
        int id { 0 }; // for hide sets
        bool function { false };
        std::vector<std::string> params;
        std::vector<Token> body;
    };
    struct LogicalLine {
        std::string text;
        int firstLine { 1 };
        std::vector<size_t> breaks; // offsets where a new physical line starts
        int LineAt(size_t offset) const;
    };
    struct Conditional {
        bool parentActive { true };
        bool active { false };
        bool taken { false };
        bool seenElse { false };
        int line { 0 };
    };

    void ProcessFile(const std::string &path, int depth, int fromFile, int fromLine);
    std::vector<LogicalLine> SplitLines(const std::string &text, int fileIndex);
    std::vector<Token> Lex(const LogicalLine &line, size_t start, int fileIndex, int lineIndex, int codePage);
    void Directive(const LogicalLine &line, size_t hashPos, int fileIndex, int &codePage, bool codePageLocked,
                   std::vector<Conditional> &conditions, int depth);
    void Define(const LogicalLine &line, size_t pos, int fileIndex);
    void DefineFromText(const std::string &nameAndParams, const std::string &body);
    bool EvaluateCondition(std::vector<Token> tokens, int fileIndex, int line);
    std::vector<Token> Expand(std::vector<Token> input, int fileIndex);
    std::string FindInclude(const std::string &name, bool angled, const std::string &currentDir) const;
    [[noreturn]] void Fail(int fileIndex, int line, const std::string &message) const;

    FileSystem &m_fs;
    PreprocessorOptions m_options;
    std::unordered_map<std::string, Macro> m_macros;
    int m_nextMacroId { 1 };
    std::set<std::string> m_onceFiles;
    PreprocessedScript m_out;
    std::string m_mainDir;
};

} // namespace Vnrc
