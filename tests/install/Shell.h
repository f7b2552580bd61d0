// What the installation and packaging tests share: a command's outcome and
// a few ways to read files and text.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace installtest {

namespace fs = std::filesystem;

struct Outcome {
    int Status; // exit status, or -1 when the command did not exit
    std::string Output; // standard output and error
};

inline Outcome Shell(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline std::string Quoted(const fs::path& p)
{
    return "'" + p.string() + "'";
}

inline std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline int CountStarting(const std::string& text, const std::string& start)
{
    int n = 0;
    for (const std::string& line : Lines(text)) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace installtest
