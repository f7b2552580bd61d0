// Random scripts of user actions, mostly sensible, some absurd, some garbage.
#pragma once

#include <string>

// snapshotFile: where snapshot commands may write (empty: none are made).
std::string RandomScript(unsigned seed, int lines, const std::string& snapshotFile);
