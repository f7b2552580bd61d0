// Writes a file the way a snapshot must: a regular file, created or
// replaced whole, never a folder, a pipe, a device or a file of the system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace labsim {

// Why the file could not be written, in plain words; empty when it was.
// The bytes go to a new file in the same folder, which then takes the name:
// a failure leaves an earlier file whole, and nothing is ever written into
// whatever the name stood for. A symbolic link to a regular file is
// followed (that file is replaced, the link stays).
std::string WriteRegularFile(const std::string& path, std::string_view bytes);

// Reads a whole regular file of at most `most` bytes into bytes; why not,
// in plain words, or empty when it was read. A pipe or device is refused
// rather than waited on.
std::string ReadRegularFile(const std::string& path, std::size_t most, std::string& bytes);

// A system error in the plain words of labsim's messages.
std::string Reason(int error);

} // namespace labsim
