// Running the featherway program headless from a test: a script in, the state dump out.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Files.h"

namespace e2e {

inline std::string Featherway() {
    const char* dir = std::getenv("FW_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/featherway";
}

// A file name unique to this process: several builds may run their tests at once.
inline std::string Temp(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/fw_e2e_" + std::to_string(getpid()) + "_" + name;
}

using testfiles::ReadAll;

inline void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the program with these arguments, keeping what it says on standard error; its exit code.
inline int Run(const std::string& args, std::string* said = nullptr) {
    std::string err = Temp("stderr.txt");
    int rc = std::system((Featherway() + " " + args + " 2>" + err).c_str());
    if (said) *said = ReadAll(err);
    std::remove(err.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Runs `frames` headless frames with the script and the extra options; the dump, or null when the run failed.
inline nlohmann::json RunTo(const std::string& script, long long frames, const std::string& options = "--seed 5") {
    std::string s = Temp("script.txt"), d = Temp("dump.json");
    std::ofstream(s) << script;
    std::string cmd = Featherway() + " --headless " + options + " --frames " + std::to_string(frames) + " --script " +
                      s + " --dump-state " + d + " 2>/dev/null";
    nlohmann::json j;
    if (std::system(cmd.c_str()) == 0) j = nlohmann::json::parse(ReadAll(d), nullptr, false);
    std::remove(s.c_str());
    std::remove(d.c_str());
    return j.is_discarded() ? nlohmann::json() : j;
}

}  // namespace e2e
