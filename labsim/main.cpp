// labsim [SCRIPT]: plays a script of user actions against the laboratory,
// headless, on a virtual clock, and prints what happens as JSON lines.
#include "labsim/Player.h"
#include "labsim/ScriptReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    // A reader that went away is an output error like a full disk: said,
    // and exit 2, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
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
    int fd = STDIN_FILENO;
    if (argc == 2) {
        fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
        // A folder opens like a file, but has no lines.
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            out.Error("cannot read the script " + std::string(argv[1]), 0);
            return finish(1);
        }
    }
    // Someone typing at a terminal sees each answer at once.
    const bool interactive = argc < 2 && isatty(STDIN_FILENO) != 0;
    labsim::ScriptReader reader(fd);
    labsim::LineNumber number = 1;
    {
        labsim::Player player(out);
        std::string line;
        for (; reader.Next(line); ++number) {
            player.Execute(line, number);
            if (interactive) out.Flush();
        }
    }
    if (fd != STDIN_FILENO) ::close(fd);
    if (!reader.Failure().empty()) {
        // What the lines before did is printed first; the run is not whole.
        out.Flush();
        std::fprintf(stderr, "labsim: cannot read line %lld of the script: %s\n", static_cast<long long>(number),
                     reader.Failure().c_str());
        finish(2);
        return 2;
    }
    return finish(out.HadError() ? 1 : 0);
}
