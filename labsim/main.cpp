// labsim [SCRIPT]: plays a script of user actions against the laboratory,
// headless, on a virtual clock, and prints what happens as JSON lines.
#include "labsim/Player.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    labsim::Output out(stdout);
    if (argc > 2) {
        out.Error("usage: labsim [SCRIPT]", 0);
        return 1;
    }
    std::ifstream file;
    if (argc == 2) {
        file.open(argv[1], std::ios::binary);
        if (!file) {
            out.Error("cannot read the script " + std::string(argv[1]), 0);
            return 1;
        }
    }
    std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
    // Someone typing at a terminal sees each answer at once.
    const bool interactive = argc < 2 && isatty(STDIN_FILENO) != 0;
    {
        labsim::Player player(out);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            player.Execute(line, number);
            if (interactive) out.Flush();
        }
    }
    out.Flush();
    return out.HadError() ? 1 : 0;
}
