// The pictures compiled into the program, looked up by name.
#pragma once

#include "platform/Graphics.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TResourceEntry {
    const char* Name;               // resource name, e.g. "Tube_Up"
    const unsigned char* Data;      // the BMP file's bytes
    std::size_t Size;
};

// Generated at build time from resources/*.bmp (file name without ".bmp").
// Defined in the generated source that the build links into the library.
extern const TResourceEntry* const OrventilaResources;
extern const std::size_t OrventilaResourceCount;

// Decodes a Windows BMP file (1, 4, 8, 24 or 32 bits per pixel, bottom-up or
// top-down, uncompressed). Nothing on malformed input.
std::optional<TBitmap> DecodeBmp(std::string_view bytes);

// Name lookup with a set of hidden names, so that the picture-failure paths
// can be tested and scripted. Case-sensitive, as the laboratory writes them.
class TResourceRegistry {
public:
    static TResourceRegistry& Instance();

    const TResourceEntry* Find(const std::string& name) const; // null if hidden or absent
    std::vector<std::string> Names() const; // every compiled-in name, hidden ones included

    void Hide(const std::string& name) { hidden_.insert(name); }
    void Unhide(const std::string& name) { hidden_.erase(name); }
    void UnhideAll() { hidden_.clear(); }

private:
    std::set<std::string> hidden_;
};
