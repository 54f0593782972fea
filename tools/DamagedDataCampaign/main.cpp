// halvo-damage-campaign --player P --data DIR --work DIR [--seed N] [--first N] [--runs N] [--limit S] [--keep]
//     Seeded runs of the player over linked copies of DIR with one file damaged each (--keep: every run's
//     folder and log stay, not only failing ones').
// halvo-damage-campaign --player P --data DIR --work DIR --case NAME
//     One of the fixed start-up cases below; --list-cases prints their names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/AssemblyDamage/AssemblyDamage.h"
#include "tools/DamagedDataCampaign/DamagedDataCampaign.h"

namespace
{
// What RunCase does before the player starts. The first four act on a file inside the copy; the
// others leave the copy as linked and work in the run's root beside it.
enum CaseSetup
{
    kSetupRemove,
    kSetupPipe,
    kSetupTruncateHalf,
    kSetupAssemblyDamage,
    kSetupNamedProfilePipe,
    kSetupPreferencesPipe,
    kSetupUserConfigPipe,
    kSetupOtherFolderName,
};

// One row of the case table. The file has a second use: RunCase hands it to JudgeRun as the name
// to look for in the log.
struct StartupCase
{
    const char* name;
    CaseSetup setup;
    const char* file;       // relative to the Data folder (or the run's root for the user-side files)
    int damage;             // the assembly damage kind
    bool expectClean;       // status 0 expected; otherwise a non-zero status
    const char* logMustHave; // text the log must hold
};

// The texts of the refusing cases start inside the path and keep its closing quote, because the
// folder in front differs with the work folder. One text thus checks both the file and the reason.
const StartupCase kCases[] = {
    {"missing-script-assembly", kSetupRemove, "Managed/Assembly-CSharp.dll", 0, false,
     "Managed/Assembly-CSharp.dll' is missing"},
    {"missing-engine-assembly", kSetupRemove, "Managed/HalvoEngine.dll", 0, false,
     "Managed/HalvoEngine.dll' is missing"},
    {"missing-core-library", kSetupRemove, "Managed/mscorlib.dll", 0, false, "Managed/mscorlib.dll' is missing"},
    {"missing-shared-assets", kSetupRemove, "sharedassets0.assets", 0, false, "sharedassets0.assets' is missing"},
    {"missing-builtin-resources", kSetupRemove, "halvo default resources", 0, false,
     "halvo default resources' is missing"},
    {"damaged-runtime-config", kSetupTruncateHalf, "Managed/mono/config", 0, false,
     "Managed/mono/config' is damaged"},
    {"pipe-runtime-config", kSetupPipe, "Managed/mono/config", 0, false,
     "Managed/mono/config' cannot be read (it is a named pipe, not a regular file)"},
    {"pipe-symbols", kSetupPipe, "Managed/HalvoEngine.dll.mdb", 0, false,
     "Managed/HalvoEngine.dll.mdb' cannot be read (it is a named pipe, not a regular file)"},
    {"pipe-device-profile", kSetupPipe, "DeviceProfile.json", 0, false,
     "DeviceProfile.json' cannot be read (it is a named pipe, not a regular file)"},
    {"pipe-named-profile", kSetupNamedProfilePipe, "profile.json", 0, false,
     "profile.json' cannot be read (it is a named pipe, not a regular file)"},
    {"pipe-user-runtime-config", kSetupUserConfigPipe, "home/.mono/config", 0, false,
     "home/.mono/config' cannot be read (it is a named pipe, not a regular file)"},
    {"pipe-preferences", kSetupPreferencesPipe, "user/Library/Preferences/HalvoPlayerPrefs.prefs", 0, true,
     "HalvoPlayerPrefs.prefs"},
    {"damaged-engine-assembly", kSetupAssemblyDamage, "Managed/HalvoEngine.dll", kDamageSwitchTable, false,
     "Managed/HalvoEngine.dll' is damaged (switch table past the end of its method)"},
    {"damaged-engine-assembly-branch", kSetupAssemblyDamage, "Managed/HalvoEngine.dll", kDamageBranchPastEnd, false,
     "Managed/HalvoEngine.dll' is damaged (branch outside its method's instructions)"},
    {"damaged-script-assembly", kSetupAssemblyDamage, "Managed/Assembly-CSharp.dll", kDamageCallToken, false,
     "Managed/Assembly-CSharp.dll' is damaged (bad token in a method)"},
    // A data folder of another name keeps its own built-in resources; a sibling "Data" with a damaged
    // one is not read.
    {"builtins-of-the-folder-run", kSetupOtherFolderName, "halvo default resources", 0, true,
     "Built-in resource Mesh Cube.fbx: Mesh"},
};

// Makes the path with its parents: for /a/b/c first /a, then /a/b, then the whole. The search
// starts at 1 to pass over a leading slash. Failures on parents are ignored, as they may exist;
// the last step decides, and a path that is already there counts as success.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    return mkdir(path.c_str(), 0755) == 0 || access(path.c_str(), F_OK) == 0;
}

// Runs one case in its own folder under the work folder and returns the process's exit status. A
// case passes when the player neither crashed nor hung, its status fits and the log holds the
// expected text. The folder is then removed; a failed case leaves what it made.
int RunCase(const CampaignOptions& options, const StartupCase& c)
{
    const std::string root = options.workFolder + "/" + c.name;
    std::string error;
    // The name Game leaves Data free for the decoy folder beside the copy.
    const std::string copy = root + (c.setup == kSetupOtherFolderName ? "/Game" : "/Data");
    RemoveDamageRunFolder(root);
    MakeFolders(root);
    if (!MakeLinkedDataFolder(options.dataFolder, copy, &error))
    {
        std::printf("%s: %s\n", c.name, error.c_str());
        return 1;
    }
    std::vector<std::string> arguments{"--data", copy, "--frames", std::to_string(options.frames), "--headless",
                                       "--user-root", root + "/user"};
    const std::string target = copy + "/" + c.file;
    bool made = true;
    switch (c.setup)
    {
    case kSetupRemove:
        // Takes away the link in the copy; the file it points to stays.
        made = unlink(target.c_str()) == 0;
        break;
    case kSetupPipe:
        made = unlink(target.c_str()) == 0 && mkfifo(target.c_str(), 0644) == 0;
        break;
    case kSetupTruncateHalf:
    {
        std::string bytes;
        // Reads through the link and then removes it, so the write below makes a new file and
        // leaves the original alone. A file of 101 bytes keeps 50.
        made = ReadFile(target, bytes) && unlink(target.c_str()) == 0;
        bytes.resize(bytes.size() / 2);
        made = made && WriteFile(target, bytes);
        break;
    }
    case kSetupAssemblyDamage:
    {
        std::string bytes;
        // The chain stops before the write when the assembly cannot be damaged, and error then
        // goes into the message below.
        made = ReadFile(target, bytes) && unlink(target.c_str()) == 0 &&
               DamageAssembly(bytes, static_cast<AssemblyDamageKind>(c.damage), &error) && WriteFile(target, bytes);
        break;
    }
    case kSetupNamedProfilePipe:
        // This pipe lies outside the copy, so the player is pointed to it with --profile.
        made = mkfifo((root + "/" + c.file).c_str(), 0644) == 0;
        arguments.push_back("--profile");
        arguments.push_back(root + "/" + c.file);
        break;
    case kSetupPreferencesPipe:
    {
        // Lies under the folder given as --user-root; its parents must be there before the pipe
        // can be made.
        const std::string prefs = root + "/" + c.file;
        made = MakeFolders(prefs.substr(0, prefs.rfind('/'))) && mkfifo(prefs.c_str(), 0644) == 0;
        break;
    }
    case kSetupUserConfigPipe:
    {
        // The runtime reads the user's configuration from the home folder the player runs with.
        const std::string config = root + "/" + c.file;
        // setenv changes this process, and the player inherits the value through environ. Nothing
        // restores it, because main runs one case and ends.
        made = MakeFolders(config.substr(0, config.rfind('/'))) && mkfifo(config.c_str(), 0644) == 0 &&
               setenv("HOME", (root + "/home").c_str(), 1) == 0;
        break;
    }
    case kSetupOtherFolderName:
    {
        // The sibling Data folder holds noise where the built-in resources would be.
        made = MakeFolders(root + "/Data") && WriteFile(root + "/Data/" + c.file, std::string(4096, '\x5A'));
        arguments.push_back("--load-builtin");
        arguments.push_back("Mesh:Cube.fbx");
        break;
    }
    }
    if (!made)
    {
        std::printf("%s: the case could not be set up %s\n", c.name, error.c_str());
        return 1;
    }
    const int status = RunPlayerWithLimit(options, arguments, root + "/log");
    std::string log;
    ReadFile(root + "/log", log);
    std::printf("%s\n", log.c_str());
    // Only the crash and hang verdicts count below; whether a refusal names the right thing is
    // left to the expected text.
    const RunVerdict verdict = JudgeRun(status, log, c.file);
    // A refusal must be the player's own exit: above 0 rules out the -1 of a failed start, below
    // 128 rules out signals, and 124 is timeout's status for a run past the limit. So 1 fits and
    // 139 does not.
    const bool statusOk = c.expectClean ? status == 0 : (status > 0 && status < 128 && status != 124);
    const bool textOk = log.find(c.logMustHave) != std::string::npos;
    std::printf("%s: status %d, %s; the log %s \"%s\"\n", c.name, status, GetRunVerdictName(verdict),
                textOk ? "holds" : "does not hold", c.logMustHave);
    if (verdict == kRunCrashed || verdict == kRunHung || !statusOk || !textOk)
        return 1;
    RemoveDamageRunFolder(root);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    CampaignOptions options;
    std::string caseName;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--list-cases")
        {
            for (const StartupCase& c : kCases)
                std::printf("%s\n", c.name);
            return 0;
        }
        if (option == "--keep")
        {
            options.keepRuns = true;
            continue;
        }
        // The options above take no value; from here on each one uses up the next argument. An
        // unknown option standing last is therefore reported as needing a value.
        if (!hasValue)
        {
            std::fprintf(stderr, "halvo-damage-campaign: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--player")
            options.player = value;
        else if (option == "--data")
            options.dataFolder = value;
        else if (option == "--work")
            options.workFolder = value;
        else if (option == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else if (option == "--first")
            options.firstRun = std::atoi(value);
        else if (option == "--runs")
            options.runCount = std::atoi(value);
        else if (option == "--limit")
            options.timeLimitSeconds = std::atoi(value);
        else if (option == "--case")
            caseName = value;
        else
        {
            std::fprintf(stderr, "halvo-damage-campaign: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so such a --limit ends here. A 0 must not get
    // through: timeout takes it as no limit, and a hung player would be waited for without end.
    if (options.player.empty() || options.dataFolder.empty() || options.workFolder.empty() ||
        options.timeLimitSeconds <= 0)
    {
        std::fprintf(stderr, "halvo-damage-campaign: --player, --data and --work are needed\n");
        return 2;
    }
    // Makes missing parents too, which the single mkdir in RunDamageCampaign would not.
    MakeFolders(options.workFolder);
    // A named case takes the place of the seeded runs; --seed, --first, --runs and --keep then
    // have no effect.
    if (!caseName.empty())
    {
        for (const StartupCase& c : kCases)
            if (caseName == c.name)
                return RunCase(options, c);
        std::fprintf(stderr, "halvo-damage-campaign: no case named %s\n", caseName.c_str());
        return 2;
    }
    return RunDamageCampaign(options) ? 0 : 1;
}
