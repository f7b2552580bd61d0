// The installation into a temporary prefix: every file where Debian and the
// desktops look for it, a valid desktop entry and AppStream metadata, and the
// installed program, moved to another folder and started from a third (as
// from the desktop menu, in the home folder), finding its sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string AppId = ORVENTILA_APP_ID;

struct Outcome {
    int Status; // exit status, or -1 when the command did not exit
    std::string Output; // standard output and error
};

Outcome Shell(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Quoted(const fs::path& p)
{
    return "'" + p.string() + "'";
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int CountStarting(const std::string& text, const std::string& start)
{
    int n = 0;
    for (const std::string& line : Lines(text)) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char name[] = "/tmp/orventila-install-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        const Outcome install = Shell("cmake --install " + Quoted(ORVENTILA_BUILD_DIR) + " --prefix " +
                                      Quoted(root / "usr"));
        ASSERT_EQ(install.Status, 0) << install.Output;
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    static fs::path Installed(const std::string& relative) { return root / "usr" / relative; }

    // A copy of the installation in a folder of its own, a home folder to
    // start from, and what the program did there driven by the pour driver.
    static Outcome PourInCopy(const std::string& name, const std::function<void(const fs::path&, const fs::path&)>& prepare)
    {
        const fs::path prefix = root / name / "opt" / "orventila";
        const fs::path home = root / name / "home";
        fs::create_directories(prefix);
        fs::create_directories(home);
        fs::copy(root / "usr", prefix, fs::copy_options::recursive);
        prepare(prefix, home);
        return Shell("cd " + Quoted(home) +
                     " && env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='orventila.sound=true' "
                     "ASAN_OPTIONS=\"$ASAN_OPTIONS${ASAN_OPTIONS:+:}verify_asan_link_order=0\" LD_PRELOAD=" + Quoted(ORVENTILA_POUR_DRIVER) + " " +
                     Quoted(prefix / "bin" / "orventila"));
    }

    static inline fs::path root;
};

TEST_F(InstallTest, EveryFileLiesWhereDebianAndTheDesktopsLookForIt)
{
    const fs::path program = Installed("bin/orventila");
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char* wave : {"poursol.wav", "pourliq.wav"})
        EXPECT_EQ(Read(Installed(std::string("share/orventila/") + wave)),
                  Read(fs::path(ORVENTILA_SOURCE_DIR) / "resources" / wave))
            << wave;
    // Each size in its own folder, a PNG of that size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string png = Read(Installed("share/icons/hicolor/" + side + "x" + side + "/apps/" + AppId + ".png"));
        ASSERT_GE(png.size(), 24u) << size;
        EXPECT_EQ(png.substr(1, 3), "PNG") << size;
        const auto word = [&](int at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(word(16), size);
        EXPECT_EQ(word(20), size);
    }
    EXPECT_NE(Read(Installed("share/icons/hicolor/scalable/apps/" + AppId + ".svg")).find("<svg"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(Installed("share/applications/" + AppId + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(Installed("share/metainfo/" + AppId + ".metainfo.xml")));
}

TEST_F(InstallTest, TheMenuEntryNamesTheProgramItsIconAndItsCategories)
{
    const fs::path entry = Installed("share/applications/" + AppId + ".desktop");
    const Outcome valid = Shell("desktop-file-validate " + Quoted(entry));
    EXPECT_EQ(valid.Status, 0) << valid.Output;
    const std::vector<std::string> lines = Lines(Read(entry));
    for (const std::string& expected : std::vector<std::string>{"Name=Ορβεντίλα", "Exec=orventila", "Icon=" + AppId,
                                                                "Categories=Education;Science;Chemistry;"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_EQ(CountStarting(Read(entry), "Comment="), 1);
    EXPECT_EQ(CountStarting(Read(entry), "Comment[en]="), 1);
}

TEST_F(InstallTest, TheAppStreamMetadataIsValid)
{
    const Outcome valid =
        Shell("appstreamcli validate --no-net " + Quoted(Installed("share/metainfo/" + AppId + ".metainfo.xml")));
    EXPECT_EQ(valid.Status, 0) << valid.Output;
}

struct SoundCase {
    const char* Name;
    bool WavesInHome;      // the working directory has its own copies
    bool WavesInstalled;   // the data folder still has them
    const char* PlayedFrom; // "home", "data" or nullptr for silence
};

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.Name;
}

class InstalledSoundTest : public InstallTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(InstalledSoundTest, APourFindsItsSoundOrSaysOnceThatItCannot)
{
    const SoundCase& c = GetParam();
    fs::path played;
    const Outcome run = PourInCopy(c.Name, [&](const fs::path& prefix, const fs::path& home) {
        const fs::path data = prefix / "share" / "orventila";
        for (const char* wave : {"poursol.wav", "pourliq.wav"}) {
            if (c.WavesInHome) fs::copy_file(data / wave, home / wave);
            if (!c.WavesInstalled) fs::remove(data / wave);
        }
        if (c.PlayedFrom != nullptr) played = (std::string(c.PlayedFrom) == "home" ? home : data) / "pourliq.wav";
    });
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(CountStarting(run.Output, "driver: done"), 1) << run.Output;
    EXPECT_EQ(CountStarting(run.Output, "driver: message box"), 0) << run.Output;
    if (c.PlayedFrom != nullptr) {
        // Two pours, each starting its looping sound.
        EXPECT_EQ(CountStarting(run.Output, "orventila.sound: play " + played.string() + " looping"), 2) << run.Output;
        EXPECT_EQ(CountStarting(run.Output, "orventila.sound: play"), 2) << run.Output;
        EXPECT_EQ(CountStarting(run.Output, "orventila: sound file"), 0) << run.Output;
    }
    else {
        EXPECT_EQ(CountStarting(run.Output, "orventila.sound: play"), 0) << run.Output;
        EXPECT_EQ(CountStarting(run.Output, "orventila: sound file pourliq.wav"), 1) << run.Output;
    }
}

INSTANTIATE_TEST_SUITE_P(Installed, InstalledSoundTest,
                         ::testing::Values(SoundCase{"moved", false, true, "data"},
                                           SoundCase{"home_first", true, true, "home"},
                                           SoundCase{"only_home", true, false, "home"},
                                           SoundCase{"no_waves", false, false, nullptr}),
                         [](const ::testing::TestParamInfo<SoundCase>& p) { return std::string(p.param.Name); });

} // namespace
