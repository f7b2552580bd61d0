// labsim [SCRIPT]: plays a script of user actions against the laboratory,
// headless, on a virtual clock, and prints what happens as JSON lines.
#include "labsim/Player.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    labsim::Output out(stdout);
    const auto finish = [&out](int code) {
        out.Flush();
        if (out.WriteError() != 0) {
            std::fprintf(stderr, "labsim: cannot write the output: %s\n", std::strerror(out.WriteError()));
            return 2;
        }
        return code;
    };
    if (argc > 2) {
        out.Error("usage: labsim [SCRIPT]", 0);
        return finish(1);
    }
    std::ifstream file;
    if (argc == 2) {
        // A folder opens like a file and reads as nothing at all.
        std::error_code error;
        if (!std::filesystem::is_directory(argv[1], error)) file.open(argv[1], std::ios::binary);
        if (!file.is_open()) {
            out.Error("cannot read the script " + std::string(argv[1]), 0);
            return finish(1);
        }
    }
    std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
    // Someone typing at a terminal sees each answer at once.
    const bool interactive = argc < 2 && isatty(STDIN_FILENO) != 0;
    {
        labsim::Player player(out);
        std::string line;
        for (labsim::LineNumber number = 1; std::getline(in, line); ++number) {
            player.Execute(line, number);
            if (interactive) out.Flush();
        }
    }
    return finish(out.HadError() ? 1 : 0);
}
