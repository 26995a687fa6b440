// Running outside programs that check the program's output (ffmpeg, ffprobe
// ...): started with an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Whether a program of that name is on the search path.
bool HasProgram(const std::string& name);

// Runs args[0] (looked up on the search path) with args and waits for it.
// Its standard output goes to *output when given; its error output is
// dropped. The exit status, or -1 when it could not start or did not exit.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr);

// A child process with its standard input and output on pipes, for the
// tests that talk to a second instance line by line; killed if still
// running when it goes.
struct Child {
    int pid = -1;
    int in = -1;   // we write
    int out = -1;  // we read
    std::string buffered;

    // args[0] is a path; env entries ("NAME=value") are added to ours.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env);
    // The next line of output, empty after the time limit.
    std::string ReadLine(int timeoutMs = 15000);
    void Say(const std::string& line);
    // Closes its input and waits up to ten seconds: the exit status, or -1.
    int Wait();
    ~Child();
};

// A virtual X server of our own (Xvfb) for processes to share a desktop.
struct VirtualDisplay {
    int pid = -1;
    std::string display;

    // False when there is no Xvfb or it does not start.
    bool Start();
    ~VirtualDisplay();
};

} // namespace TestSupport
