// labsim given what nobody here wrote: scripts that are not quite text or
// never end, snapshots aimed at what is not a regular file, output that
// nobody reads. Each run is watched with a deadline, since the faults these
// cases guard against include waiting for ever.
#include "JsonValue.h"
#include "Labsim.h"
#include "labsim/ScriptReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class From { File, StandardInput };
enum class To { Pipe, PipeWithoutReader };
constexpr uid_t Nobody = 65534;

struct Ended {
    int ExitCode = -1; // -1 when labsim did not exit by itself
    int Signal = 0;
    bool TimedOut = false;
    std::string Out;
    std::string Err;
};

// What labsim may do beyond the usual.
struct Bounds {
    rlim_t FileSize = RLIM_INFINITY;
    bool Unprivileged = false; // run as nobody when this process is root
};

// Runs labsim on the script at scriptPath with standard output and error
// on pipes; SIGPIPE has its default action in labsim whatever this process
// does with it. Killed when it outlives the deadline.
Ended Launch(const std::string& scriptPath, From from, To to, Bounds bounds = {})
{
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "no pipes";
        return {};
    }
    if (to == To::PipeWithoutReader) close(out[0]);
    const char* argv[] = {LABSIM_BINARY, from == From::File ? scriptPath.c_str() : nullptr, nullptr};
    const char* input = from == From::File ? "/dev/null" : scriptPath.c_str();
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input, O_RDONLY);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        const rlimit size{bounds.FileSize, bounds.FileSize};
        const bool drop = bounds.Unprivileged && geteuid() == 0;
        if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0 ||
            sigaction(SIGPIPE, &standard, nullptr) != 0 ||
            (bounds.FileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &size) != 0) ||
            (drop && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))) {
            _exit(127);
        }
        if (to == To::Pipe) close(out[0]);
        close(err[0]);
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Ended ended;
    std::vector<std::pair<int, std::string*>> open;
    if (to == To::Pipe) open.emplace_back(out[0], &ended.Out);
    open.emplace_back(err[0], &ended.Err);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!open.empty() && !ended.TimedOut) {
        std::vector<pollfd> wanted;
        for (const auto& o : open) wanted.push_back({o.first, POLLIN, 0});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(wanted.data(), wanted.size(), static_cast<int>(left.count())) == 0) {
            ended.TimedOut = true;
            break;
        }
        for (std::size_t i = wanted.size(); i-- > 0;) {
            if (wanted[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = read(wanted[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                open[i].second->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(wanted[i].fd);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (const auto& o : open) close(o.first);
    if (ended.TimedOut) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) ended.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.Signal = WTERMSIG(status);
    return ended;
}

std::vector<JsonValue> Lines(const std::string& out)
{
    std::vector<JsonValue> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        auto value = ParseJson(line);
        if (!value || value->kind != JsonValue::Object || value->members.empty()) {
            ADD_FAILURE() << "not a JSON object: " << line;
            continue;
        }
        lines.push_back(std::move(*value));
    }
    return lines;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string Bom = "\xEF\xBB\xBF";
const std::string Longest = std::to_string(labsim::ScriptReader::LongestLine);

struct Case {
    const char* Name;
    std::string Script;     // written to a file that labsim reads...
    std::string ScriptPath; // ...unless it is to read this one instead
    From Source = From::File;
    To Output = To::Pipe;
    int ExitCode = 0;
    std::vector<std::string> Kinds;                   // the first key of each output line, in order
    std::vector<std::pair<int, std::string>> Errors;  // the error lines: line number and text
    std::string Err;                                  // standard error, whole
};

// A picture of the bench aimed at `target`, between two states.
Case Snapshot(const char* name, const std::string& target, const std::string& why)
{
    return {name, "state\nsnapshot " + target + "\nstate\n", {}, From::File, To::Pipe, 1,
            {"state", "error", "state"}, {{2, "cannot write \"" + target + "\": " + why}}, ""};
}

} // namespace

TEST(LabsimHostileInputTest, EachIsRefusedOrReadWithItsReasonAndTheRightExit)
{
    const std::string folder = TempPath("hostile");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string fifo = folder + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const Case cases[] = {
        {"a byte-order mark", Bom + "call CMWaterClick\nitem #1\n", {}, From::File, To::Pipe, 0, {"created", "item"}, {}, ""},
        {"a byte-order mark on standard input", Bom + "call CMWaterClick\r\nitem #1\r\n", {}, From::StandardInput,
         To::Pipe, 0, {"created", "item"}, {}, ""},
        {"a byte-order mark only at the start", Bom + "state\n" + Bom + "state\n", {}, From::File, To::Pipe, 1,
         {"state", "error"}, {{2, "unknown command \"" + Bom + "state\""}}, ""},
        {"a script that cannot be read", "", "/proc/self/mem", From::File, To::Pipe, 2, {}, {},
         "labsim: cannot read line 1 of the script: Input/output error\n"},
        {"a script without end or newline", "", "/dev/zero", From::File, To::Pipe, 2, {}, {},
         "labsim: cannot read line 1 of the script: longer than " + Longest + " bytes\n"},
        {"a line one byte too long", "state\n" + std::string(labsim::ScriptReader::LongestLine + 1, 'x') + "\nstate\n",
         {}, From::File, To::Pipe, 2, {"state"}, {},
         "labsim: cannot read line 2 of the script: longer than " + Longest + " bytes\n"},
        {"a line of the longest length", "state\n#" + std::string(labsim::ScriptReader::LongestLine - 1, 'x') +
         "\nstate", {}, From::File, To::Pipe, 0, {"state", "state"}, {}, ""},
        Snapshot("a snapshot into a named pipe nobody reads", fifo, "not a regular file but a pipe"),
        Snapshot("a snapshot into a device", "/dev/null", "not a regular file but a device"),
        Snapshot("a snapshot into a file of the system", "/proc/self/comm", "a file of the system, not a regular file"),
        Snapshot("a snapshot among the system's files", "/proc/self/x.png", "a file of the system, not a regular file"),
        Snapshot("a snapshot into a folder", folder, "it is a folder"),
        Snapshot("a snapshot into a missing folder", folder + "/missing/x.png", "no such folder"),
        Snapshot("a snapshot below a file", fifo + "/x.png", "a part of the path is not a folder"),
        {"output nobody reads", "state\n", {}, From::File, To::PipeWithoutReader, 2, {}, {},
         "labsim: cannot write the output: Broken pipe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string script = folder + "/script.lab";
        WriteFile(script, c.Script);
        const Ended run = Launch(c.ScriptPath.empty() ? script : c.ScriptPath, c.Source, c.Output);
        if (run.TimedOut) {
            ADD_FAILURE() << "labsim did not finish";
            continue;
        }
        EXPECT_EQ(run.Signal, 0);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Err, c.Err);
        std::vector<std::string> kinds;
        std::vector<std::pair<int, std::string>> errors;
        for (const JsonValue& line : Lines(run.Out)) {
            kinds.push_back(line.members.front().first);
            // An error quoting a whole long line is cut to what a failure may show.
            if (line.Has("error")) errors.emplace_back(static_cast<int>(line["line"].Num()), line["error"].text.substr(0, 200));
        }
        EXPECT_EQ(kinds, c.Kinds) << run.Out.substr(0, 2000);
        EXPECT_EQ(errors, c.Errors);
    }
    struct stat info {};
    EXPECT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the named pipe was replaced";
    std::filesystem::remove_all(folder);
}

TEST(LabsimHostileInputTest, ASnapshotThroughALinkReplacesTheFileItNamesWithItsPermissions)
{
    const std::string folder = TempPath("linked");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string picture = folder + "/bench.png";
    const std::string link = folder + "/latest.png";
    WriteFile(picture, "an older picture");
    ASSERT_EQ(chmod(picture.c_str(), 0640), 0);
    ASSERT_EQ(symlink("bench.png", link.c_str()), 0);

    const std::string script = folder + "/script.lab";
    WriteFile(script, "snapshot " + link + "\n");
    const Ended run = Launch(script, From::File, To::Pipe);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(ReadFile(picture).substr(0, 4), "\x89PNG");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself was replaced";
    struct stat info {};
    ASSERT_EQ(stat(picture.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bench.png", "latest.png", "script.lab"}));
    std::filesystem::remove_all(folder);
}

// A snapshot can stop labsim or wait for ever: here the file size limit
// ends it in the middle of the picture (SIGXFSZ, or a write error when that
// signal is ignored). What was printed before is out all the same, and the
// earlier picture of that name is still whole.
TEST(LabsimHostileInputTest, ASnapshotCutShortLosesNeitherTheOutputBeforeNorTheEarlierPicture)
{
    const std::string folder = TempPath("limited");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string picture = folder + "/bench.png";
    WriteFile(picture, "an older picture");
    const std::string script = folder + "/script.lab";
    WriteFile(script, "call CMWaterClick\nstate\nsnapshot " + picture + "\n");

    const Ended run = Launch(script, From::File, To::Pipe, {.FileSize = 4096});
    ASSERT_FALSE(run.TimedOut);
    std::vector<std::string> kinds;
    for (const JsonValue& line : Lines(run.Out)) kinds.push_back(line.members.front().first);
    kinds.resize(2);
    EXPECT_EQ(kinds, (std::vector<std::string>{"created", "state"})) << "lost what was printed before";
    EXPECT_TRUE(ReadFile(picture) == "an older picture") << "the earlier picture was cut";
    std::filesystem::remove_all(folder);
}

// Replacing goes by the folder's permissions, but a picture its owner made
// read-only stays as refused as when it was written in place.
TEST(LabsimHostileInputTest, AReadOnlyPictureIsNotReplaced)
{
    const std::string folder = TempPath("readonly");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const std::string picture = folder + "/bench.png";
    WriteFile(picture, "a kept picture");
    ASSERT_EQ(chmod(picture.c_str(), 0444), 0);
    const std::string script = folder + "/script.lab";
    WriteFile(script, "snapshot " + picture + "\n");

    const Ended run = Launch(script, From::File, To::Pipe, {.Unprivileged = true});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    std::vector<std::string> errors;
    for (const JsonValue& line : Lines(run.Out)) errors.push_back(line["error"].text);
    EXPECT_EQ(errors, std::vector<std::string>{"cannot write \"" + picture + "\": permission denied"});
    EXPECT_TRUE(ReadFile(picture) == "a kept picture") << "the read-only picture was replaced";
    std::filesystem::remove_all(folder);
}
