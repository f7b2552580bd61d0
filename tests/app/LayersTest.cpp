// The library's folders depend downwards only: platform, then items, then
// containers and tools, then tube, then app, then document (bench files).
// An include of a folder above its own (or of a host's folder) is a fault,
// whatever compiles today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders of one level may include each other.
const std::map<std::string, int> Level{
    {"platform", 0}, {"items", 1}, {"containers", 2}, {"tools", 2}, {"tube", 3}, {"app", 4}, {"document", 5},
};

// The folder a line includes from ("app" for #include "app/WasteBox.h"), if
// it is a quoted include of a project folder.
std::optional<std::string> IncludedFolder(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
    std::smatch m;
    if (!std::regex_search(line, m, include)) return std::nullopt;
    return m[1].str();
}

// Whether a file of folder may include from folder used.
bool Allowed(const std::string& folder, const std::string& used)
{
    const auto it = Level.find(used);
    return it != Level.end() && it->second <= Level.at(folder);
}

TEST(LayersTest, IncludeLinesAreReadAsTheCompilerReadsThem)
{
    struct Case {
        const char* Line;
        std::optional<std::string> Folder;
    };
    const Case cases[] = {
        {R"(#include "app/WasteBox.h")", "app"},
        {R"(  #  include "tube/Tube.h" // the tube)", "tube"},
        {R"(#include <gtest/gtest.h>)", std::nullopt},
        {R"(#include "Local.h")", std::nullopt},
        {R"(// #include "app/WasteBox.h")", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IncludedFolder(c.Line), c.Folder) << c.Line;
    EXPECT_FALSE(Allowed("items", "app"));
    EXPECT_FALSE(Allowed("tools", "tube"));
    EXPECT_FALSE(Allowed("platform", "frontend"));
    EXPECT_TRUE(Allowed("tube", "tools"));
    EXPECT_TRUE(Allowed("tools", "containers"));
}

TEST(LayersTest, EveryFolderIncludesOnlyItsOwnLevelAndBelow)
{
    // The program's main builds the Qt host: it is the one file of app/ that
    // knows a host.
    const fs::path root = ORVENTILA_SOURCE_DIR;
    const fs::path hostMain = root / "app" / "main.cpp";
    for (const auto& [folder, level] : Level) {
        int files = 0;
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".h" && path.extension() != ".cpp") continue;
            if (path == hostMain) continue;
            ++files;
            std::ifstream in(path);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::optional<std::string> used = IncludedFolder(line);
                if (used && !Allowed(folder, *used))
                    ADD_FAILURE() << path.lexically_relative(root).string() << ":" << number << " reaches up: " << line;
            }
        }
        EXPECT_GT(files, 0) << folder;
    }
}

} // namespace
