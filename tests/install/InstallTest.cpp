// The installation into a temporary prefix: every file where Debian and the
// desktops look for it, a valid desktop entry and AppStream metadata, and the
// installed program, moved to another folder and started from a third (as
// from the desktop menu, in the home folder), finding its sounds.
#include "Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>

namespace {

using namespace installtest;

// Installs the built program into a temporary prefix and checks the result with the tools that
// read such files: the desktop, MIME, AppStream, gzip, man and dpkg commands. SetUpTestSuite
// installs once for a whole suite, and its tests share that tree through the static root. The
// sound cases don't run the program there: PourInCopy copies the tree, lets the case change the
// copy, then starts the program from a separate home folder with a preloaded driver. What the
// program and the driver print is then counted line by line.
const std::string AppId = ORVENTILA_APP_ID;

class InstallTest : public ::testing::Test {
protected:
    // The parameterised suite below inherits this, so it runs again there and root then names a
    // new folder. The first suite's folder has been removed by then.
    static void SetUpTestSuite()
    {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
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
        // The program's folder and the home folder are siblings under the case's name, so neither
        // lies inside the other and no two cases share files.
        const fs::path prefix = root / name / "opt" / "orventila";
        const fs::path home = root / name / "home";
        fs::create_directories(prefix);
        fs::create_directories(home);
        fs::copy(root / "usr", prefix, fs::copy_options::recursive);
        // Called after the copy and before the start, so the case can add or remove files in both
        // folders without touching the shared installation.
        prepare(prefix, home);
        // The offscreen platform needs no display, and the logging rule turns on the sound lines
        // that the cases count. The colon in ASAN_OPTIONS is added only if the variable already
        // has a value: a=1 becomes a=1:verify_asan_link_order=0, and an unset one gets no leading
        // colon. That option is needed because the preloaded driver comes before the sanitizer's
        // runtime, which would otherwise refuse to start.
        return Shell("cd " + Quoted(home) +
                     " && env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='orventila.sound=true' "
                     // The autosave in the test's home, not the user's.
                     "XDG_DATA_HOME=" + Quoted(home / ".local" / "share") + " "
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
        // The checks below read up to byte 23, the end of the height field; a shorter file stops
        // the test here.
        ASSERT_GE(png.size(), 24u) << size;
        // The first byte of the signature is not a letter, so the comparison starts at the second.
        EXPECT_EQ(png.substr(1, 3), "PNG") << size;
        // Reads four bytes with the highest first: 0, 0, 1, 0 gives 1 << 8 = 256. The casts keep a
        // byte above 127 from becoming negative and spoiling the other bits.
        const auto word = [&](int at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        // The width is at offset 16 and the height at 20, so a picture of the wrong size or one
        // that isn't square fails.
        EXPECT_EQ(word(16), size);
        EXPECT_EQ(word(20), size);
    }
    EXPECT_NE(Read(Installed("share/icons/hicolor/scalable/apps/" + AppId + ".svg")).find("<svg"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(Installed("share/applications/" + AppId + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(Installed("share/metainfo/" + AppId + ".metainfo.xml")));
    EXPECT_TRUE(fs::is_regular_file(Installed("share/mime/packages/" + AppId + ".xml")));
}

TEST_F(InstallTest, TheMenuEntryNamesTheProgramItsIconAndItsCategories)
{
    const fs::path entry = Installed("share/applications/" + AppId + ".desktop");
    // Not even a hint (such as two main categories).
    const Outcome valid = Shell("desktop-file-validate " + Quoted(entry));
    EXPECT_EQ(valid.Status, 0) << valid.Output;
    // The validator can exit with 0 and still print a hint, so the status alone is not enough.
    EXPECT_EQ(valid.Output, "");
    // Whole lines are compared, so an extra category or a changed argument after Exec fails too.
    const std::vector<std::string> lines = Lines(Read(entry));
    for (const std::string& expected : std::vector<std::string>{"Name=Ορβεντίλα", "Exec=orventila %f", "Icon=" + AppId,
                                                                "Categories=Education;Chemistry;"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // The key with a language in brackets does not begin with "Comment=", so the default text and
    // the English one are counted apart.
    EXPECT_EQ(CountStarting(Read(entry), "Comment="), 1);
    EXPECT_EQ(CountStarting(Read(entry), "Comment[en]="), 1);
}

// The file manager opens a bench file with the program: the type is known
// by its name, and the menu entry takes it.
TEST_F(InstallTest, TheBenchFileTypeIsRegisteredAndTheMenuEntryOpensIt)
{
    const fs::path package = Installed("share/mime/packages/" + AppId + ".xml");
    ASSERT_TRUE(fs::is_regular_file(package));
    // Built into a database of its own, as the system's trigger builds it.
    const fs::path mime = root / "mime-check" / "mime";
    fs::create_directories(mime / "packages");
    fs::copy_file(package, mime / "packages" / package.filename());
    // Looked for there, or it says that no program would find it.
    const Outcome update = Shell("env XDG_DATA_HOME=" + Quoted(mime.parent_path()) + " update-mime-database " + Quoted(mime));
    ASSERT_EQ(update.Status, 0) << update.Output;
    EXPECT_EQ(update.Output, "");
    const std::vector<std::string> globs = Lines(Read(mime / "globs2"));
    // A line holds the weight, the type and the pattern; 50 is the weight a pattern gets when the
    // package gives none.
    EXPECT_NE(std::find(globs.begin(), globs.end(), "50:application/x-orventila-bench:*.orventila"), globs.end())
        << Read(mime / "globs2");
    // The tool writes one file for each type, under the type's own path; the Greek description
    // must have come through.
    EXPECT_NE(Read(mime / "application" / "x-orventila-bench.xml").find("Πείραμα Ορβεντίλα"), std::string::npos);

    const std::vector<std::string> entry = Lines(Read(Installed("share/applications/" + AppId + ".desktop")));
    EXPECT_NE(std::find(entry.begin(), entry.end(), "MimeType=application/x-orventila-bench;"), entry.end());
}

TEST_F(InstallTest, TheAppStreamMetadataIsValid)
{
    // Without the network the result does not depend on whether the addresses in the metadata
    // answer.
    const Outcome valid =
        Shell("appstreamcli validate --no-net " + Quoted(Installed("share/metainfo/" + AppId + ".metainfo.xml")));
    EXPECT_EQ(valid.Status, 0) << valid.Output;
}

TEST_F(InstallTest, TheMetadataNamesTheLicenceAndOnlyTheScreenshotAddressGiven)
{
    const std::string metainfo = Read(Installed("share/metainfo/" + AppId + ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<project_license>GPL-3.0-or-later</project_license>"), std::string::npos);
    const std::string url = ORVENTILA_SCREENSHOT_URL;
    // The address is fixed when the tests are built. Without one, the metadata may hold neither a
    // screenshots element nor an address of another kind.
    if (url.empty()) {
        EXPECT_EQ(metainfo.find("<screenshots>"), std::string::npos);
        EXPECT_EQ(metainfo.find("://"), std::string::npos) << "an address nobody gave";
    }
    else {
        EXPECT_NE(metainfo.find("<screenshots>"), std::string::npos);
        // The bracket before and the closing tag after make this match the element's whole text,
        // not just an address that contains the given one.
        EXPECT_NE(metainfo.find(">" + url + "</image>"), std::string::npos) << url;
    }
}

// gzip as Debian wants it: best compression, no name and no time stored, so
// that the same sources make the same package.
TEST_F(InstallTest, TheCompressedDocumentsAreReproducible)
{
    for (const char* file : {"share/doc/orventila/changelog.gz", "share/man/man1/orventila.1.gz",
                             "share/man/el/man1/orventila.1.gz"}) {
        const std::string gz = Read(Installed(file));
        // A gzip header takes 10 bytes and the trailer 8, so nothing shorter can be whole, and the
        // indexes below stay in range.
        ASSERT_GE(gz.size(), 18u) << file;
        EXPECT_EQ(gz.substr(0, 3), "\x1f\x8b\x08") << file;
        EXPECT_EQ(gz[3], '\0') << file << ": flags (a stored name)";
        // The length is given explicitly, since a literal of zero bytes would end at the first
        // one.
        EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << file << ": a stored time";
        EXPECT_EQ(gz[8], '\x02') << file << ": not the best compression";
        // The lines above look only at the header; this unpacks the data and checks it against the
        // stored checksum.
        EXPECT_EQ(Shell("gzip -t " + Quoted(Installed(file))).Status, 0) << file;
    }
}

TEST_F(InstallTest, TheManualPagesRenderInEnglishAndGreek)
{
    struct Page {
        const char* File;
        std::vector<std::string> Headings;
    };
    // The headings are written in each page's own language, so a Greek page that was installed in
    // English would fail.
    for (const Page& page : {Page{"share/man/man1/orventila.1.gz", {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES"}},
                             Page{"share/man/el/man1/orventila.1.gz", {"ΟΝΟΜΑ", "ΣΥΝΟΨΗ", "ΠΕΡΙΓΡΑΦΗ", "ΑΡΧΕΙΑ"}}}) {
        const fs::path file = Installed(page.File);
        // As lintian asks man: every groff warning is a fault of the page.
        const Outcome warnings = Shell("LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                                       Quoted(file) + " >/dev/null");
        EXPECT_EQ(warnings.Status, 0) << page.File << warnings.Output;
        // The page itself goes to /dev/null, so that warnings are not lost among its text.
        EXPECT_EQ(warnings.Output, "") << page.File;
        const Outcome shown = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " + Quoted(file));
        ASSERT_EQ(shown.Status, 0) << page.File << shown.Output;
        // A heading must be a line of its own, starting at the margin; the same word inside a
        // paragraph does not count.
        const std::vector<std::string> lines = Lines(shown.Output);
        for (const std::string& heading : page.Headings)
            EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << page.File << ": " << heading;
        // The search is in the rendered text, so the path must also not be broken across two lines
        // at 80 columns.
        EXPECT_NE(shown.Output.find("/usr/share/orventila/pourliq.wav"), std::string::npos) << page.File;
        EXPECT_NE(shown.Output.find("GPL-3.0-or-later"), std::string::npos) << page.File;
    }
}

TEST_F(InstallTest, TheCopyrightFileNamesTheLicenceWhoseTextIsBesideIt)
{
    const std::string copyright = Read(Installed("share/doc/orventila/copyright"));
    const std::vector<std::string> lines = Lines(copyright);
    // Stops here on an empty file, before lines[0] is read.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    for (const char* expected : {"Files: *", "License: GPL-3+"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_NE(copyright.find("/usr/share/common-licenses/GPL-3."), std::string::npos);
    const std::string text = Read(Installed("share/doc/orventila/COPYING"));
    EXPECT_NE(text.find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"), std::string::npos);
    // Only a system that has the common licences can make this comparison; there the two texts
    // must be equal byte for byte.
    if (fs::exists("/usr/share/common-licenses/GPL-3")) {
        EXPECT_EQ(text, Read("/usr/share/common-licenses/GPL-3"));
    }
}

// One entry for each release of the metadata, newest first, as dpkg reads it.
TEST_F(InstallTest, TheChangelogHasAnEntryForEachReleaseOfTheMetadata)
{
    std::vector<std::string> releases;
    // The releases come from the template in the source tree, while the changelog comes from the
    // installation, so forgetting to update either one shows.
    const std::string metainfo = Read(fs::path(ORVENTILA_SOURCE_DIR) / "packaging" / (AppId + ".metainfo.xml.in"));
    const std::regex release("<release version=\"([^\"]+)\"");
    // Group 1 is the version between the quotes. The versions keep the order of the metadata,
    // which the comparison at the end relies on.
    for (auto it = std::sregex_iterator(metainfo.begin(), metainfo.end(), release); it != std::sregex_iterator(); ++it)
        releases.push_back((*it)[1]);
    // With no releases the expected list would be empty, and an empty output would pass without
    // proving anything.
    ASSERT_FALSE(releases.empty());

    const fs::path changelog = root / "changelog";
    ASSERT_EQ(Shell("gzip -dc " + Quoted(Installed("share/doc/orventila/changelog.gz")) + " > " + Quoted(changelog)).Status, 0);
    std::vector<std::string> expected;
    // Each release gives two lines, the version and then the maintainer, in the order in which the
    // parser's filtered output must show them.
    for (const std::string& version : releases)
        expected.insert(expected.end(), {"Version: " + version, std::string("Maintainer: ") + ORVENTILA_MAINTAINER});
    const Outcome entries = Shell("dpkg-parsechangelog -l " + Quoted(changelog) +
                                  " --format rfc822 --all | grep -E '^(Version|Maintainer):'");
    // The vectors must match in length and order, so a missing, extra or misplaced entry fails.
    // The status of the pipe is that of grep and says nothing about the parser, so only the lines
    // are compared.
    EXPECT_EQ(Lines(entries.Output), expected);
}

// One arrangement of the sound files and the place they should be played from. Name also becomes
// the folder of the case's copy, so it must be unique and fit for a path.
struct SoundCase {
    const char* Name;
    bool WavesInHome;      // the working directory has its own copies
    bool WavesInstalled;   // the data folder still has them
    const char* PlayedFrom; // "home", "data" or nullptr for silence
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of SoundCase; without
// it a case would be printed as raw bytes.
void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.Name;
}

// InstallTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class InstalledSoundTest : public InstallTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(InstalledSoundTest, APourFindsItsSoundOrSaysOnceThatItCannot)
{
    const SoundCase& c = GetParam();
    // Filled in by the callback, because the copy's folders are known only inside PourInCopy.
    fs::path played;
    const Outcome run = PourInCopy(c.Name, [&](const fs::path& prefix, const fs::path& home) {
        const fs::path data = prefix / "share" / "orventila";
        // The home copy is made from the data folder, so it must come before the removal: the
        // only_home case does both.
        for (const char* wave : {"poursol.wav", "pourliq.wav"}) {
            if (c.WavesInHome) fs::copy_file(data / wave, home / wave);
            if (!c.WavesInstalled) fs::remove(data / wave);
        }
        if (c.PlayedFrom != nullptr) played = (std::string(c.PlayedFrom) == "home" ? home : data) / "pourliq.wav";
    });
    EXPECT_EQ(run.Status, 0) << run.Output;
    // Shows that the driver got to its end; a count of 0 for the other messages would otherwise
    // also fit a program that stopped early.
    EXPECT_EQ(CountStarting(run.Output, "driver: done"), 1) << run.Output;
    EXPECT_EQ(CountStarting(run.Output, "driver: message box"), 0) << run.Output;
    if (c.PlayedFrom != nullptr) {
        // Two pours, each starting its looping sound.
        EXPECT_EQ(CountStarting(run.Output, "orventila.sound: play " + played.string() + " looping"), 2) << run.Output;
        // The same count without the path: 2 here and 2 above mean that no other file was played.
        EXPECT_EQ(CountStarting(run.Output, "orventila.sound: play"), 2) << run.Output;
        EXPECT_EQ(CountStarting(run.Output, "orventila: sound file"), 0) << run.Output;
        // The sound library, loaded at the first pour, is found in the moved installation.
        EXPECT_EQ(CountStarting(run.Output, "orventila: the sound library"), 0) << run.Output;
    }
    else {
        EXPECT_EQ(CountStarting(run.Output, "orventila.sound: play"), 0) << run.Output;
        // One line in all, although the program pours more than once: a missing file is reported
        // only the first time.
        EXPECT_EQ(CountStarting(run.Output, "orventila: sound file pourliq.wav"), 1) << run.Output;
    }
}

// The home_first case has both sets of files and expects the home one, which fixes the order of
// the search; moved and only_home each leave a single place to find them. The last argument names
// the tests after the cases instead of numbering them, so a name may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Installed, InstalledSoundTest,
                         ::testing::Values(SoundCase{"moved", false, true, "data"},
                                           SoundCase{"home_first", true, true, "home"},
                                           SoundCase{"only_home", true, false, "home"},
                                           SoundCase{"no_waves", false, false, nullptr}),
                         [](const ::testing::TestParamInfo<SoundCase>& p) { return std::string(p.param.Name); });

} // namespace
