/*
 * Runs the labsim binary through the shell and turns its standard output into parsed lines.
 * RunLabsim writes the script to a temporary file, RunCommand runs the program and collects
 * output, exit status and time, and With, Only and FindItem then search the result. Malformed
 * output fails the current test but does not stop the collecting.
 */
#include "Labsim.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

LabsimRun RunCommand(const std::string& command)
{
    LabsimRun run;
    const auto started = std::chrono::steady_clock::now();
    // The shell reads this command, so paths in it must have gone through ShellQuoted. Standard
    // error is not captured.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Out.append(buffer, got);
    // Waits for the command to end, after the loop has drained the pipe to its end.
    const int status = pclose(pipe);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);

    std::istringstream lines(run.Out);
    std::string line;
    while (std::getline(lines, line)) {
        auto value = ParseJson(line);
        if (!value || value->kind != JsonValue::Object) {
            ADD_FAILURE() << "not a JSON object: " << line;
            continue;
        }
        run.Lines.push_back(std::move(*value));
    }
    // getline also accepts a last line without its newline, so that needs its own check.
    if (!run.Out.empty() && run.Out.back() != '\n') ADD_FAILURE() << "output does not end with a newline";
    return run;
}

std::string ShellQuoted(const std::string& s)
{
    std::string out = "'";
    for (const char c : s) {
        // A single quote cannot stand inside single quotes: close, add an escaped one, reopen.
        // it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

} // namespace

std::string TempPath(const std::string& name)
{
    // The process id keeps test processes running side by side apart, the counter the calls within
    // one.
    static std::atomic<int> counter{0};
    return testing::TempDir() + "labsim_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + name;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, with no failure recorded.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

LabsimRun RunLabsim(const std::string& script, ScriptFrom from)
{
    const std::string path = TempPath("script.lab");
    {
        // The inner block closes the file, so the whole script is on disk before labsim reads it.
        std::ofstream file(path, std::ios::binary);
        file << script;
    }
    const std::string binary = ShellQuoted(LABSIM_BINARY);
    LabsimRun run = RunCommand(from == ScriptFrom::File ? binary + " " + ShellQuoted(path)
                                                        : binary + " < " + ShellQuoted(path));
    std::remove(path.c_str());
    return run;
}

LabsimRun RunLabsimArgs(const std::string& arguments)
{
    // Input from /dev/null ends at once, so labsim cannot hang waiting for a script.
    return RunCommand(ShellQuoted(LABSIM_BINARY) + " " + arguments + " < /dev/null");
}

std::vector<JsonValue> LabsimRun::With(const std::string& key) const
{
    std::vector<JsonValue> found;
    for (const JsonValue& line : Lines) {
        if (line.Has(key)) found.push_back(line);
    }
    return found;
}

JsonValue LabsimRun::Only(const std::string& key) const
{
    const auto found = With(key);
    if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " lines with \"" << key << "\" in:\n" << Out;
        return {};
    }
    // Returned by value, since found dies here.
    return found.front()[key];
}

const JsonValue* FindItem(const JsonValue& state, const std::string& id)
{
    for (const JsonValue& item : state["items"].items) {
        // Has comes first because operator[] would fail the test on an item without an id. The
        // pointer returned is valid only while state lives.
        if (item.Has("id") && item["id"].text == id) return &item;
    }
    return nullptr;
}
