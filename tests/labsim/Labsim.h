// Runs the real labsim program on a script and collects its JSON lines.
#pragma once

#include "JsonValue.h"

#include <string>
#include <vector>

struct LabsimRun {
    int ExitCode = -1; // -1 when the program did not exit normally
    int Signal = 0;    // the signal that ended it, if one did
    std::string Out;
    std::vector<JsonValue> Lines; // every line of Out, parsed (invalid lines fail the test)
    double Seconds = 0;

    // The lines that have this top-level key, in order.
    std::vector<JsonValue> With(const std::string& key) const;
    // The value under key of the only line that has it (fails otherwise).
    JsonValue Only(const std::string& key) const;
};

enum class ScriptFrom { File, StandardInput };

LabsimRun RunLabsim(const std::string& script, ScriptFrom from = ScriptFrom::File);
// Runs labsim with these arguments as they are (no script written).
LabsimRun RunLabsimArgs(const std::string& arguments);

// A fresh path in the test's temporary directory.
std::string TempPath(const std::string& name);
std::string ReadFile(const std::string& path);

// The item with this id in a {"state":...} value, or null.
const JsonValue* FindItem(const JsonValue& state, const std::string& id);
