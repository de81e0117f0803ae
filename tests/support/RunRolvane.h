#pragma once
// Runs the real rolvane executable from a test and collects what it prints.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace rv::test {

struct RunResult {
    int status = -1;    // exit status, -1 when killed by a signal
    std::string output; // stdout and stderr together
};

// `args` is appended to the command line as it stands; `env` (e.g. "SDL_VIDEODRIVER=offscreen")
// is put before the command.
inline RunResult RunRolvane(const std::string& args, const std::string& env = "") {
    std::string command = env + " " + std::string(ROLVANE_EXE) + " " + args + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string FixturePath(const std::string& name) {
    return std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/" + name;
}

} // namespace rv::test
