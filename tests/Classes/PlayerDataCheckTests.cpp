/*
 * Checks two things: the well-formedness test for configuration text and the check of a whole
 * player data folder. The text test is fed sample files and then damaged texts, and its reason is
 * compared by its beginning. The folder check runs on small folders built under the working
 * directory; it returns its faults in two lists, runtime and game, which the tests join before
 * searching them by text. The folders stay behind after a run and are cleared when the next run
 * makes them again, so two runs at once in one directory would disturb each other.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/PlayerDataCheck.h"

namespace
{
// A sample that cannot be opened fails the test here but does not stop it: the caller goes on with
// an empty text.
std::string ReadSample(const std::string& relative)
{
    std::ifstream in(std::string(HALVO_TEST_SAMPLE_DATA) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Folds verdict and reason into one string, so a row of the table can expect either in the same
// column.
std::string Reason(const std::string& text)
{
    std::string reason;
    return IsWellFormedConfigText(text, &reason) ? "well-formed" : reason;
}

// A fresh folder under the test's working directory.
std::string MakeFolder(const std::string& name)
{
    const std::string path = std::string("player_data_check_") + name;
    std::system(("rm -rf '" + path + "'").c_str());
    mkdir(path.c_str(), 0755);
    return path;
}

// Looks for the text anywhere in a fault, so callers can leave out the folder in front and any
// detail behind.
bool HasFaultWith(const std::vector<std::string>& faults, const std::string& text)
{
    for (const std::string& fault : faults)
        if (fault.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

// The runtime's configuration files as the sample ships them pass; each kind of damage is refused with
// what failed first.
TEST(PlayerDataCheck, ConfigurationTextIsCheckedForWellFormedness)
{
    EXPECT_EQ("well-formed", Reason(ReadSample("Managed/mono/config")));
    EXPECT_EQ("well-formed", Reason(ReadSample("Managed/mono/4.5/machine.config")));
    const std::string config = ReadSample("Managed/mono/config");
    struct Case
    {
        const char* label;
        std::string text;
        const char* reasonStart;
    };
    // Two rows are cut from the shipped file. "cut after a line" ends just behind the last line
    // break of its first half, so the root element is still open; "cut in a tag" keeps only "dl"
    // of "dll=", a name with no value. The zero byte row gives its length, 3 + 1 + 4 = 8, because
    // a string built from the literal alone would end at the zero.
    const Case cases[] = {
        {"small", "<?xml version=\"1.0\"?>\n<!-- c --><a x='1' y=\"&amp;&#65;&#x42;\"><b/>t<![CDATA[<]]></a>\n",
         "well-formed"},
        {"empty", "", "no root element"},
        {"cut after a line", config.substr(0, config.rfind('\n', config.size() / 2) + 1),
         "element 'configuration' is not closed"},
        {"cut in a tag", config.substr(0, config.find("dll=") + 2), "an attribute without a value"},
        {"crossed tags", "<a><b></a></b>", "an end tag 'a' that matches no open element"},
        {"unquoted", "<a x=1/>", "an unquoted attribute value"},
        {"no value", "<a x/>", "an attribute without a value"},
        {"bad entity", "<a>&bogus;</a>", "a bad entity"},
        {"two roots", "<a/><b/>", "a second root element"},
        {"text outside", "x<a/>", "text outside the root element"},
        {"zero byte", std::string("<a>\0</a>", 8), "a zero byte"},
        {"open comment", "<a><!-- </a>", "unterminated comment"},
        {"tag cut", "<a", "unterminated tag"},
        {"bad name", "<1a/>", "a bad element name"},
    };
    // Position 0 means the reason starts with the expected words; whatever detail follows them is
    // free to change.
    for (const Case& c : cases)
        EXPECT_EQ(0u, Reason(c.text).find(c.reasonStart)) << c.label << ": " << Reason(c.text);
}

// An empty folder names every game file it lacks; pipes and damaged files in the Managed folder are
// named without being opened, and a folder link that loops ends the walk.
TEST(PlayerDataCheck, FaultsNameTheirFiles)
{
    // Without a main data file only what the runtime needs is named: start-up reports the main data itself.
    const std::string empty = MakeFolder("empty");
    const PlayerDataFaults withoutMainData = CheckPlayerDataFolder(empty);
    EXPECT_TRUE(withoutMainData.game.empty());
    EXPECT_EQ(3u, withoutMainData.runtime.size());
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next check. Its presence alone brings in the game's list; one byte is enough here.
    std::ofstream(empty + "/mainData") << "x";
    const PlayerDataFaults missing = CheckPlayerDataFolder(empty);
    std::vector<std::string> all = missing.runtime;
    all.insert(all.end(), missing.game.begin(), missing.game.end());
    // Equal sizes together with the loop below mean that each required file is reported once and
    // nothing else is, not even the one-byte mainData.
    ASSERT_EQ(GetRequiredPlayerDataFiles().size(), all.size());
    for (const std::string& file : GetRequiredPlayerDataFiles())
        EXPECT_TRUE(HasFaultWith(all, "'" + empty + "/" + file + "' is missing")) << file;

    const std::string folder = MakeFolder("managed");
    mkdir((folder + "/Managed").c_str(), 0755);
    mkdir((folder + "/Managed/mono").c_str(), 0755);
    // Opening a pipe for reading blocks until a writer comes, and none does here, so a check that
    // opened it before looking at its type would hang the test.
    ASSERT_EQ(0, mkfifo((folder + "/Managed/mono/config").c_str(), 0644));
    ASSERT_EQ(0, mkfifo((folder + "/mainData").c_str(), 0644));
    // Starts with the right two letters but has only 18 bytes, where a DOS header takes 64, so the
    // signature alone must not be enough.
    std::ofstream(folder + "/Managed/Broken.dll") << "MZ not an assembly";
    std::ofstream(folder + "/Managed/Broken.dll.config") << "<configuration>";
    // A link's target is resolved from the folder that holds it, so this one leads back to the
    // data folder and Managed/loop/Managed/loop goes on without end; only a bound on the depth
    // stops the walk.
    ASSERT_EQ(0, symlink("..", (folder + "/Managed/loop").c_str()));
    const PlayerDataFaults found = CheckPlayerDataFolder(folder);
    // Joined because the test pins the wording of the faults, not which list each one lands in.
    std::vector<std::string> faults = found.runtime;
    faults.insert(faults.end(), found.game.begin(), found.game.end());
    EXPECT_TRUE(HasFaultWith(faults, "Managed/mono/config' cannot be read (it is a named pipe, not a regular file)."));
    EXPECT_TRUE(HasFaultWith(faults, "mainData' cannot be read (it is a named pipe, not a regular file)."));
    EXPECT_TRUE(HasFaultWith(faults, "Managed/Broken.dll' is damaged (no DOS header) and is not loaded."));
    EXPECT_TRUE(HasFaultWith(faults, "Managed/Broken.dll.config' is damaged (element 'configuration' is not closed"));
    EXPECT_TRUE(HasFaultWith(faults, "is nested too deep."));
}
