// What the build makes from the packaging folder, run as the build runs it:
// the AppStream metadata with or without its screenshot, and the Debian
// changelog from the metadata's releases.
#include "Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace installtest;

// The source tree's root, compiled in as a string, so the scripts and their inputs are found
// whatever directory the test is started from.
const fs::path Source = ORVENTILA_SOURCE_DIR;

// Each test works in a temporary directory of its own, removed afterwards, so a file found there
// can only come from that test's own runs.
class PackagingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/orventila-packaging-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The -D definitions have to stand before -P, or cmake does not set them for the script. Each
    // is put in single quotes so that spaces, ?, & and < reach cmake unchanged; a definition must
    // therefore hold no single quote itself.
    static Outcome Script(const std::string& script, const std::vector<std::string>& definitions)
    {
        std::string command = "cmake";
        for (const std::string& d : definitions) command += " '-D" + d + "'";
        return Shell(command + " -P " + Quoted(Source / "cmake" / script));
    }

    fs::path dir;
};

TEST_F(PackagingTest, TheMetadataHasAScreenshotOnlyWhenItsAddressIsGiven)
{
    struct Case {
        std::string Url;
        std::string Shown; // as it stands in the XML
    };
    // No address, a plain one, and one with an ampersand, which must come out as &amp; for the XML
    // to stay well formed.
    for (const Case& c : {Case{"", ""}, Case{"https://school.example/lab/screenshot.png", "https://school.example/lab/screenshot.png"},
                          Case{"https://school.example/shot?size=2&v=1", "https://school.example/shot?size=2&amp;v=1"}}) {
        const fs::path out = dir / "org.orventila.Orventila.metainfo.xml";
        const Outcome made = Script("Metainfo.cmake", {"IN=" + (Source / "packaging" / "org.orventila.Orventila.metainfo.xml.in").string(),
                                                       "OUT=" + out.string(), "SCREENSHOT_URL=" + c.Url});
        ASSERT_EQ(made.Status, 0) << made.Output;
        const std::string xml = Read(out);
        // --no-net keeps the validator from fetching the example addresses, so the result does not
        // depend on a connection.
        const Outcome valid = Shell("appstreamcli validate --no-net " + Quoted(out));
        EXPECT_EQ(valid.Status, 0) << c.Url << valid.Output;
        // A placeholder left in the output would mean that the script did not fill in or remove
        // it.
        EXPECT_EQ(xml.find("@ORVENTILA_"), std::string::npos) << c.Url;
        EXPECT_EQ(xml.find("<screenshots>") != std::string::npos, !c.Url.empty()) << c.Url;
        // The space after the name keeps this from matching the enclosing <screenshots> element.
        EXPECT_EQ(xml.find("<screenshot ") != std::string::npos, !c.Url.empty()) << c.Url;
        if (c.Url.empty()) {
            EXPECT_EQ(xml.find("://"), std::string::npos);
        }
        else {
            EXPECT_NE(xml.find(">" + c.Shown + "</image>"), std::string::npos) << c.Url;
        }
        EXPECT_NE(xml.find("</component>"), std::string::npos) << c.Url;
    }
}

TEST_F(PackagingTest, TheChangelogHasTheReleasesNewestFirstInEnglish)
{
    const fs::path out = dir / "changelog";
    const Outcome made = Script("Changelog.cmake", {"METAINFO=" + (Source / "tests" / "install" / "releases.metainfo.xml").string(),
                                                    "MAINTAINER=Α. Δάσκαλος <teacher@school.example>", "OUT=" + out.string()});
    ASSERT_EQ(made.Status, 0) << made.Output;
    // The whole text is compared, so entries, blank lines, wrapping and the date form are all
    // fixed. A release date becomes midnight UTC with its weekday, and entities are plain
    // characters again.
    EXPECT_EQ(Read(out),
              "orventila (0.2.0) unstable; urgency=medium\n"
              "\n"
              "  * Tubes & bottles; a paragraph long enough to go on well beyond the eighty\n"
              "    columns that Debian's tools read, so that it wraps onto <more> lines.\n"
              "  * A \"second\" item.\n"
              "\n"
              " -- Α. Δάσκαλος <teacher@school.example>  Mon, 01 Mar 2027 00:00:00 +0000\n"
              "\n"
              "orventila (0.1.0) unstable; urgency=medium\n"
              "\n"
              "  * First release.\n"
              "\n"
              " -- Α. Δάσκαλος <teacher@school.example>  Wed, 16 Dec 2026 00:00:00 +0000\n");
    // The 2>&1 that Shell appends applies to grep alone here, so warnings from the parser do not
    // get into the compared output.
    const Outcome parsed = Shell("dpkg-parsechangelog -l " + Quoted(out) + " --format rfc822 --all | grep '^Version:'");
    EXPECT_EQ(parsed.Output, "Version: 0.2.0\nVersion: 0.1.0\n");
}

TEST_F(PackagingTest, MetadataTheChangelogCannotBeMadeFromIsRefused)
{
    // In turn: a release without a date, one without a version, and no releases at all.
    for (const char* xml : {"<component><releases><release version=\"1.0\"/></releases></component>",
                            "<component><releases><release date=\"2027-01-01\"/></releases></component>",
                            "<component/>"}) {
        const fs::path in = dir / "bad.xml";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before cmake reads it.
        std::ofstream(in) << xml;
        const fs::path out = dir / "changelog";
        const Outcome made =
            Script("Changelog.cmake", {"METAINFO=" + in.string(), "MAINTAINER=A <a@school.example>", "OUT=" + out.string()});
        EXPECT_NE(made.Status, 0) << xml;
        // A refusal must leave no partial changelog behind for a later build step to pick up.
        EXPECT_FALSE(fs::exists(out)) << xml;
    }
}

} // namespace
