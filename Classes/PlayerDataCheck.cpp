/*
 * Looks for faults in a player's data folder and words each as a sentence, kept apart for the
 * game's files and the runtime's. CheckPlayerDataFolder tests the required files, then the
 * configuration outside the folder, then walks the managed folder and checks the contents of what
 * the walk collected. Configuration text goes through ConfigReader, whose methods all move one
 * shared cursor. ReportDamagedPlayerDataFiles stands apart: it logs files already recorded as
 * damaged and does no checking of its own.
 */
#include "Classes/PlayerDataCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Serialize/DamagedFiles.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kManagedFolder = "Managed";
const char* const kRuntimeConfig = "mono/config";
// Larger files are not assemblies or configuration this player ships; the check refuses them unread.
const size_t kMaxAssemblyBytes = 256u * 1024u * 1024u;
const size_t kMaxConfigBytes = 16u * 1024u * 1024u;
// Folders nest this deep at most: a link that loops ends the walk rather than the player.
const int kMaxFolderDepth = 8;

// Paths sorted out by one walk. The walk opens none of these files; their contents are read once
// it has finished.
struct ManagedFiles
{
    std::vector<std::string> assemblies;
    std::vector<std::string> configs;
};

// Every entry below folder: files that are not regular are faults; assemblies and configuration are kept
// for their own checks.
void WalkManagedFolder(const std::string& folder, const std::string& relative, int depth, ManagedFiles& files,
                       std::vector<std::string>& faults)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
    {
        faults.push_back("The folder '" + folder + "' cannot be read (" + std::strerror(errno) + ").");
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // The names are copied and the directory closed before any subfolder is entered, so nested
    // folders do not hold a handle open per level.
    closedir(directory);
    // The same order on every file system: the first fault named is always the same one.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const std::string path = AppendPathName(folder, name);
        const std::string inManaged = relative.empty() ? name : relative + "/" + name;
        struct stat status;
        // stat follows links: a link to a regular file is treated as that file, and a dangling
        // link is a fault.
        if (stat(path.c_str(), &status) != 0)
        {
            faults.push_back("The file '" + path + "' cannot be read (" + std::strerror(errno) + ").");
            continue;
        }
        if (S_ISDIR(status.st_mode))
        {
            // The managed folder itself is depth 0, so folders at depths 1 to 7 are read and one
            // at depth 8 is reported instead of entered.
            if (depth + 1 >= kMaxFolderDepth)
                faults.push_back("The folder '" + path + "' is nested too deep.");
            else
                WalkManagedFolder(path, inManaged, depth + 1, files, faults);
            continue;
        }
        if (!S_ISREG(status.st_mode))
        {
            faults.push_back("The file '" + path + "' cannot be read (it is " + DescribeFileType(status.st_mode) +
                             ", not a regular file).");
            continue;
        }
        // Only a .dll directly in the managed folder counts as an assembly; one in a subfolder has
        // its file type tested but not its contents. The runtime's main configuration has no
        // extension and is known by its whole relative path, while .config files are taken at any
        // depth.
        if (relative.empty() && EndsWith(name, ".dll"))
            files.assemblies.push_back(path);
        else if (inManaged == kRuntimeConfig || EndsWith(name, ".config"))
            files.configs.push_back(path);
    }
}

void CheckAssembly(const std::string& path, std::vector<std::string>& faults)
{
    std::string bytes;
    std::string refusal;
    if (!ReadRegularFileText(path, kMaxAssemblyBytes, bytes, refusal))
    {
        faults.push_back("The assembly '" + path + "' cannot be read (" + refusal + ").");
        return;
    }
    // A successful read does not settle the size, so text over the limit gets its own fault here
    // and never reaches the image check.
    if (bytes.size() > kMaxAssemblyBytes)
    {
        faults.push_back("The assembly '" + path + "' is too large to be an assembly.");
        return;
    }
    std::string reason;
    if (!IsWellFormedAssemblyImage(bytes.data(), bytes.size(), &reason))
        faults.push_back("The assembly '" + path + "' is damaged (" + reason + ") and is not loaded.");
}

void CheckConfig(const std::string& path, std::vector<std::string>& faults)
{
    std::string text;
    std::string refusal;
    if (!ReadRegularFileText(path, kMaxConfigBytes, text, refusal))
    {
        faults.push_back("The configuration file '" + path + "' cannot be read (" + refusal + ").");
        return;
    }
    // The preset reason stands when the size test fails, because the && then skips the parser.
    // Otherwise a failing parser overwrites it with its own.
    std::string reason = "too large";
    if (text.size() <= kMaxConfigBytes && IsWellFormedConfigText(text, &reason))
        return;
    faults.push_back("The configuration file '" + path + "' is damaged (" + reason + ").");
}

// The XML subset the runtime's configuration files use, checked by a small recursive-descent reader.
class ConfigReader
{
public:
    explicit ConfigReader(const std::string& text) : m_Text(text) {}

    // Reads what may stand at the top level: declarations, comments and exactly one root element,
    // with space between them. Anything else that starts with '<' goes to Element, so a
    // "<!DOCTYPE" is refused there as a bad element name, since '!' cannot start a name.
    bool Check(std::string& reason)
    {
        SkipByteOrderMark();
        bool haveRoot = false;
        while (true)
        {
            SkipSpace();
            if (m_At >= m_Text.size())
                break;
            if (!StartsWith("<"))
                return Fail(reason, "text outside the root element");
            if (StartsWith("<?"))
            {
                if (!SkipPast("?>"))
                    return Fail(reason, "unterminated declaration");
            }
            else if (StartsWith("<!--"))
            {
                if (!SkipComment())
                    return Fail(reason, "unterminated comment");
            }
            else
            {
                if (haveRoot)
                    return Fail(reason, "a second root element");
                if (!Element(reason))
                    return false;
                haveRoot = true;
            }
        }
        if (!haveRoot)
            return Fail(reason, "no root element");
        return true;
    }

private:
    // The offset counts from 0 and is where the cursor stopped, which may be past the start of the
    // offending piece. Returning false lets callers fail and explain in one statement.
    bool Fail(std::string& reason, const std::string& what)
    {
        reason = what + " at byte " + std::to_string(m_At);
        return false;
    }

    // compare cuts the range off at the end of the text, so a short remainder is simply no match.
    // It throws if the cursor is beyond the end, so each method must keep m_At at or below the
    // text's size.
    bool StartsWith(const char* text) const { return m_Text.compare(m_At, std::strlen(text), text) == 0; }

    void SkipByteOrderMark()
    {
        if (StartsWith("\xEF\xBB\xBF"))
            m_At += 3;
    }

    void SkipSpace()
    {
        while (m_At < m_Text.size() && IsSpace(m_Text[m_At]))
            ++m_At;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool IsNameChar(char c)
    {
        // Plain char may be signed, and then the test for 0x80 and above would never hold. Those
        // bytes are accepted so that UTF-8 names pass without being decoded.
        const unsigned char u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
               u == ':' || u == '-' || u == '.' || u >= 0x80;
    }

    // On failure the cursor stays put, so the reason points at the unterminated piece and not at
    // the end of the text.
    bool SkipPast(const char* end)
    {
        const size_t found = m_Text.find(end, m_At);
        if (found == std::string::npos)
            return false;
        m_At = found + std::strlen(end);
        return true;
    }

    bool SkipComment()
    {
        // Steps over the opening "<!--" first; otherwise the search would find "-->" inside
        // "<!-->" and take the opening for a whole comment.
        m_At += 4;
        return SkipPast("-->");
    }

    bool Name(std::string& name)
    {
        const size_t start = m_At;
        while (m_At < m_Text.size() && IsNameChar(m_Text[m_At]))
            ++m_At;
        name = m_Text.substr(start, m_At - start);
        // The characters are consumed even when the name is refused. Digits, '-' and '.' are
        // allowed inside a name but not as its first character, so "a-1" passes and "1a" does not.
        return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && name[0] != '-' && name[0] != '.';
    }

    // At '&': one of the predefined entities or a character reference.
    bool Entity()
    {
        const size_t end = m_Text.find(';', m_At);
        // At most 11 characters may stand between '&' and ';', so a stray '&' is not paired with a
        // semicolon far away. "&#x10FFFF;" has a distance of 9 and fits.
        if (end == std::string::npos || end - m_At > 12)
            return false;
        const std::string entity = m_Text.substr(m_At + 1, end - m_At - 1);
        bool known = entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" || entity == "apos";
        if (!known && entity.size() >= 2 && entity[0] == '#')
        {
            const bool hex = entity[1] == 'x';
            const size_t digits = hex ? 2 : 1;
            // At least one digit must follow the prefix: "#x41" has two and passes, while "#x" is
            // as long as its prefix and is refused.
            known = entity.size() > digits;
            for (size_t i = digits; i < entity.size() && known; ++i)
                known = hex ? std::isxdigit(static_cast<unsigned char>(entity[i])) != 0
                            : std::isdigit(static_cast<unsigned char>(entity[i])) != 0;
        }
        if (!known)
            return false;
        m_At = end + 1;
        return true;
    }

    // Starts right after the element's name and ends past the '>' or "/>" that closes the tag.
    // Only the second form sets selfClosing, which tells Element not to expect an end tag.
    bool Attributes(std::string& reason, bool& selfClosing)
    {
        selfClosing = false;
        while (true)
        {
            const size_t before = m_At;
            SkipSpace();
            if (m_At >= m_Text.size())
                return Fail(reason, "unterminated tag");
            if (StartsWith("/>"))
            {
                m_At += 2;
                selfClosing = true;
                return true;
            }
            if (StartsWith(">"))
            {
                ++m_At;
                return true;
            }
            // Comes after the tests for the tag's end, so "<a>" and "<a/>" need no space, while
            // the second attribute in <a b="1"c="2"> is refused.
            if (m_At == before)
                return Fail(reason, "no space before an attribute");
            std::string name;
            if (!Name(name))
                return Fail(reason, "a bad attribute name");
            SkipSpace();
            if (!StartsWith("="))
                return Fail(reason, "an attribute without a value");
            ++m_At;
            SkipSpace();
            if (m_At >= m_Text.size() || (m_Text[m_At] != '"' && m_Text[m_At] != '\''))
                return Fail(reason, "an unquoted attribute value");
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            const char quote = m_Text[m_At++];
            while (m_At < m_Text.size() && m_Text[m_At] != quote)
            {
                if (m_Text[m_At] == '<')
                    return Fail(reason, "'<' in an attribute value");
                if (m_Text[m_At] == '&')
                {
                    if (!Entity())
                        return Fail(reason, "a bad entity");
                    // Entity has already moved the cursor past the ';', so the step below must not
                    // run as well.
                    continue;
                }
                ++m_At;
            }
            if (m_At >= m_Text.size())
                return Fail(reason, "an unterminated attribute value");
            ++m_At;
        }
    }

    // At '<' of a start tag; returns after its end tag. Nesting is kept on a stack, not in recursion.
    bool Element(std::string& reason)
    {
        std::vector<std::string> open;
        // The body runs before the stack is tested because the stack is empty until the root's
        // start tag is read. For "<a><b/></a>", a is pushed, b closes itself and leaves the stack
        // alone, and the end tag pops a, which ends the loop. A self-closing root ends it after
        // one turn.
        do
        {
            // The longer openings are tested before the plain '<' below, which would match them
            // all and then fail on the name.
            if (StartsWith("</"))
            {
                m_At += 2;
                std::string name;
                if (!Name(name))
                    return Fail(reason, "a bad end tag");
                SkipSpace();
                if (!StartsWith(">"))
                    return Fail(reason, "an unterminated end tag");
                ++m_At;
                // The stack can be empty here on the first turn, when the text has an end tag
                // where its root should start.
                if (open.empty() || open.back() != name)
                    return Fail(reason, "an end tag '" + name + "' that matches no open element");
                open.pop_back();
            }
            else if (StartsWith("<!--"))
            {
                if (!SkipComment())
                    return Fail(reason, "unterminated comment");
            }
            else if (StartsWith("<![CDATA["))
            {
                // Everything up to "]]>" is skipped unread, so '<' and '&' in it are not markup.
                // The test for an empty stack refuses character data in place of the root element.
                if (open.empty() || !SkipPast("]]>"))
                    return Fail(reason, "unterminated character data");
            }
            else if (StartsWith("<?"))
            {
                if (!SkipPast("?>"))
                    return Fail(reason, "unterminated declaration");
            }
            else if (StartsWith("<"))
            {
                ++m_At;
                std::string name;
                if (!Name(name))
                    return Fail(reason, "a bad element name");
                bool selfClosing = false;
                if (!Attributes(reason, selfClosing))
                    return false;
                if (!selfClosing)
                    open.push_back(name);
            }
            else if (m_Text[m_At] == '&')
            {
                if (!Entity())
                    return Fail(reason, "a bad entity");
            }
            else
                ++m_At;
            // Also guards the next turn, which indexes the text at the cursor. When the root has
            // just closed at the very end of the text, the stack is empty and this is no fault.
            if (!open.empty() && m_At >= m_Text.size())
                return Fail(reason, "element '" + open.back() + "' is not closed");
        } while (!open.empty());
        return true;
    }

    // Held by reference, so the text must outlive the reader.
    const std::string& m_Text;
    size_t m_At = 0;
};
} // namespace

// Paths are relative to the data folder. The leading folder name decides which fault list a file
// belongs to, and the order here is the order in which missing files are reported.
const std::vector<std::string>& GetRequiredPlayerDataFiles()
{
    static const std::vector<std::string> files{
        "sharedassets0.assets",  "halvo default resources",     "Managed/mscorlib.dll",
        "Managed/HalvoEngine.dll", "Managed/Assembly-CSharp.dll",
    };
    return files;
}

bool IsWellFormedConfigText(const std::string& text, std::string* reason)
{
    std::string why;
    // Refused up front because the reader would step over a zero byte between tags as ordinary
    // text.
    if (text.find('\0') != std::string::npos)
        why = "a zero byte";
    else
    {
        ConfigReader reader(text);
        if (reader.Check(why))
            return true;
    }
    // Written only on failure, and the caller may pass null when it does not want the reason.
    if (reason != nullptr)
        *reason = why;
    return false;
}

PlayerDataFaults CheckPlayerDataFolder(const std::string& dataFolder)
{
    PlayerDataFaults faults;
    const std::string mainData = AppendPathName(dataFolder, "mainData");
    struct stat mainStatus;
    const bool haveMainData = stat(mainData.c_str(), &mainStatus) == 0;
    // A pipe would block or mislead the main data's reader; its absence has its own line later.
    if (haveMainData && !S_ISREG(mainStatus.st_mode))
        faults.game.push_back("The game file '" + mainData + "' cannot be read (it is " +
                              DescribeFileType(mainStatus.st_mode) + ", not a regular file).");
    for (const std::string& file : GetRequiredPlayerDataFiles())
    {
        const bool runtimeFile = BeginsWith(file, kManagedFolder);
        // Without the main data the other game files are not looked for, so a wrong folder does
        // not produce a line for each of them. The runtime's files are still tested.
        if (!runtimeFile && !haveMainData)
            continue;
        std::vector<std::string>& into = runtimeFile ? faults.runtime : faults.game;
        const std::string path = AppendPathName(dataFolder, file);
        struct stat status;
        if (stat(path.c_str(), &status) != 0)
            into.push_back("The game file '" + path + "' is missing (" + std::strerror(errno) + ").");
        else if (!S_ISREG(status.st_mode))
            into.push_back("The game file '" + path + "' cannot be read (it is " + DescribeFileType(status.st_mode) +
                           ", not a regular file).");
    }

    // The runtime also reads the configuration its environment names, and the user's own.
    std::vector<std::string> outside;
    if (const char* named = std::getenv("MONO_CONFIG"))
        if (named[0] != '\0')
            outside.push_back(named);
    if (const char* home = std::getenv("HOME"))
        if (home[0] != '\0')
            outside.push_back(AppendPathName(AppendPathName(home, ".mono"), "config"));
    for (const std::string& config : outside)
    {
        struct stat status;
        // These files are optional: one that cannot be found is passed over, unlike a required
        // file. One that exists must be regular and well formed.
        if (stat(config.c_str(), &status) != 0)
            continue;
        if (!S_ISREG(status.st_mode))
            faults.runtime.push_back("The file '" + config + "' cannot be read (it is " + DescribeFileType(status.st_mode) +
                                     ", not a regular file).");
        else
            CheckConfig(config, faults.runtime);
    }

    const std::string managed = AppendPathName(dataFolder, kManagedFolder);
    struct stat managedStatus;
    // No fault is added here, since the required assemblies in this folder have already been
    // reported as missing above.
    if (stat(managed.c_str(), &managedStatus) != 0 || !S_ISDIR(managedStatus.st_mode))
        return faults;
    ManagedFiles files;
    WalkManagedFolder(managed, std::string(), 0, files, faults.runtime);
    for (const std::string& assembly : files.assemblies)
        CheckAssembly(assembly, faults.runtime);
    for (const std::string& config : files.configs)
        CheckConfig(config, faults.runtime);
    return faults;
}

bool ReportDamagedPlayerDataFiles(const std::string& dataFolder)
{
    // Kept for the life of the process, so a file is logged once however often this is called.
    static std::vector<std::string> s_Reported;
    // The closing slash keeps a sibling folder out: with "/game/Data" a file in "/game/Data2" must
    // not match.
    const std::string prefix = dataFolder.empty() || dataFolder.back() == '/' ? dataFolder : dataFolder + "/";
    bool damaged = false;
    for (const std::string& path : GetDamagedFiles())
    {
        if (!BeginsWith(path, prefix))
            continue;
        // Set before the test for earlier reports, so a repeated call still answers true although
        // it logs nothing new.
        damaged = true;
        if (std::find(s_Reported.begin(), s_Reported.end(), path) != s_Reported.end())
            continue;
        s_Reported.push_back(path);
        ErrorString("The game file '" + path + "' is damaged: the player does not run on it.");
    }
    return damaged;
}
