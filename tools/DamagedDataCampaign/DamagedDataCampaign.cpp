/*
 * Plans one damage per run index, makes it in a linked copy, runs the player over that copy and
 * turns its status and log into a verdict. RunDamageCampaign drives the steps in order:
 * PlanDamageRun, MakeLinkedDataFolder, ApplyDamage, RunPlayerWithLimit, JudgeRun. Runs share
 * nothing but the verdict counts and the overall result, and each draws its random numbers from
 * the seed and its own index. This code only reads the original folder, which rests on a link
 * being removed before anything is written in its place.
 */
#include "tools/DamagedDataCampaign/DamagedDataCampaign.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/AssemblyDamage/AssemblyDamage.h"

extern char** environ;

namespace
{
// Noise replaces a file with at most this many bytes.
const uint64_t kMaxNoiseBytes = 65536;
const int kMaxFlips = 4;
// What a run's log must never hold, whatever its status.
const char* const kCrashMarkers[] = {
    "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer",
    "Native Crash Reporting",  "Got a SIGSEGV",        "Got a SIGABRT", "Got a SIGILL", "Got a SIGFPE",
    "Got a SIGBUS", "* Assertion at", "Segmentation fault",
};
const int kTimeoutStatus = 124;
const int kRetryLimitFactor = 4;

// Advances the state and returns a mixed 64-bit number. Results depend on the order of calls: one
// more draw in a run shifts the draws after it and changes what a known seed reproduces.
uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The start of a run's number stream, computed without going through the earlier runs, so run 7
// can be repeated alone with firstRun 7 and runCount 1.
uint64_t RunState(uint64_t seed, int index)
{
    uint64_t state = seed * 0x100000001B3ull + static_cast<uint64_t>(index);
    SplitMix(state);
    return state;
}

bool Refuse(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Recurses with two paths, the one to open and the one relative to the top, and collects the
// latter. A folder that cannot be opened adds nothing and reports nothing.
void ListInto(const std::string& folder, const std::string& relative, std::vector<std::string>& files)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        const std::string inFolder = relative.empty() ? name : relative + "/" + name;
        struct stat status;
        if (stat(path.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            ListInto(path, inFolder, files);
        else if (S_ISREG(status.st_mode))
            files.push_back(inFolder);
    }
    closedir(directory);
}

// Makes real folders and links only what lies in them, so a name inside the copy can be removed or
// replaced without touching the original folder. The links hold the source path as given, so it
// must be absolute.
bool LinkInto(const std::string& from, const std::string& to, std::string* error)
{
    if (mkdir(to.c_str(), 0755) != 0 && errno != EEXIST)
        return Refuse(error, "cannot make " + to);
    DIR* directory = opendir(from.c_str());
    if (directory == nullptr)
        return Refuse(error, "cannot read " + from);
    bool ok = true;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        struct stat status;
        if (stat(source.c_str(), &status) != 0)
            continue;
        // The recursive call stands left of && so that the remaining entries are still linked
        // after a failure; *error then holds the last reason.
        if (S_ISDIR(status.st_mode))
            ok = LinkInto(source, target, error) && ok;
        else if (symlink(source.c_str(), target.c_str()) != 0)
            ok = Refuse(error, "cannot link " + target);
    }
    closedir(directory);
    return ok;
}

void RemoveTree(const std::string& path)
{
    struct stat status;
    // lstat sees a link as a link; stat would report a linked folder as a folder, and the
    // recursion would empty the original.
    if (lstat(path.c_str(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode))
    {
        if (DIR* directory = opendir(path.c_str()))
        {
            // Collects the names first, so the folder is not changed while it is being read and
            // its handle is closed before the recursion.
            std::vector<std::string> names;
            while (const dirent* entry = readdir(directory))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(directory);
            for (const std::string& name : names)
                RemoveTree(path + "/" + name);
        }
        rmdir(path.c_str());
    }
    else
        unlink(path.c_str());
}
} // namespace

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

const char* GetDamageModeName(DamageMode mode)
{
    switch (mode)
    {
    case kDamageTruncate:
        return "truncate";
    case kDamageFlip:
        return "flip";
    case kDamageNoise:
        return "noise";
    case kDamagePipe:
        return "pipe";
    case kDamageRemove:
        return "remove";
    case kDamageAssembly:
        return "assembly";
    default:
        return "none";
    }
}

const char* GetRunVerdictName(RunVerdict verdict)
{
    switch (verdict)
    {
    case kRunCleanExit:
        return "clean exit";
    case kRunExitWithErrors:
        return "exit 0 naming the file";
    case kRunRefusedNamed:
        return "refused, file named";
    case kRunRefusedUnnamed:
        return "FAILED: non-zero status without naming the file";
    case kRunHung:
        return "FAILED: hung (killed by the time limit)";
    case kRunCrashed:
        return "FAILED: crashed";
    case kRunSetupFailed:
        return "FAILED: the damaged copy could not be made";
    default:
        return "none";
    }
}

// Lists the passing verdicts, so a verdict added later counts as failing until it is named here.
bool IsFailingVerdict(RunVerdict verdict)
{
    return verdict != kRunCleanExit && verdict != kRunExitWithErrors && verdict != kRunRefusedNamed;
}

std::vector<std::string> ListDataFiles(const std::string& folder)
{
    std::vector<std::string> files;
    ListInto(folder, std::string(), files);
    // readdir promises no order; sorting makes a drawn position mean the same file wherever the
    // file names are the same.
    std::sort(files.begin(), files.end());
    return files;
}

// Draws twice, first the file, then the mode. The number of files enters through the modulo, so
// adding one to the folder can change what a seed plans. With no files the run keeps an empty
// name.
DamageRun PlanDamageRun(uint64_t seed, int index, const std::vector<std::string>& files)
{
    uint64_t state = RunState(seed, index);
    DamageRun run;
    run.index = index;
    if (files.empty())
        return run;
    run.file = files[SplitMix(state) % files.size()];
    // Byte damage is the common case; a pipe or a missing file is one run in eight each.
    const uint64_t pick = SplitMix(state) % 16;
    // Of the sixteen values, 0 to 3 truncate, 4 to 8 flip, 9 and 10 write noise, 11 and 12 make a
    // pipe, 13 removes, and 14 and 15 damage an assembly. For a file not ending in .dll the last
    // two flip bytes instead, so a pick of 15 flips bytes in sharedassets0.assets.
    if (pick < 4)
        run.mode = kDamageTruncate;
    else if (pick < 9)
        run.mode = kDamageFlip;
    else if (pick < 11)
        run.mode = kDamageNoise;
    else if (pick < 13)
        run.mode = kDamagePipe;
    else if (pick < 14)
        run.mode = kDamageRemove;
    else
        run.mode = EndsWith(run.file, ".dll") ? kDamageAssembly : kDamageFlip;
    return run;
}

bool MakeLinkedDataFolder(const std::string& dataFolder, const std::string& copy, std::string* error)
{
    // Links left by an earlier run would make symlink fail. The copy's parent folder must exist
    // already, as LinkInto makes only the last level.
    RemoveTree(copy);
    // Links name the original by its absolute path: they are read from inside the copy.
    char* absolute = realpath(dataFolder.c_str(), nullptr);
    if (absolute == nullptr)
        return Refuse(error, "no folder " + dataFolder);
    const std::string source = absolute;
    std::free(absolute);
    return LinkInto(source, copy, error);
}

void RemoveDamageRunFolder(const std::string& path)
{
    RemoveTree(path);
}

bool ApplyDamage(const std::string& dataFolder, const std::string& copy, uint64_t seed, DamageRun& run,
                 std::string* error)
{
    // Starts from another state than PlanDamageRun; with the same one, the first draw here would
    // repeat the number that chose the file.
    uint64_t state = RunState(seed, run.index) ^ 0xDA7A;
    const std::string target = copy + "/" + run.file;
    std::string bytes;
    if (!ReadFile(dataFolder + "/" + run.file, bytes))
        return Refuse(error, "cannot read " + run.file);
    // Takes the link away before anything is written: opening the target through it would
    // overwrite the original file.
    if (unlink(target.c_str()) != 0)
        return Refuse(error, "cannot replace " + target);
    char detail[128];
    switch (run.mode)
    {
    case kDamageTruncate:
    {
        // Shorter than the original unless that is empty: a file of 100 bytes keeps 0 to 99.
        const size_t size = bytes.empty() ? 0 : static_cast<size_t>(SplitMix(state) % bytes.size());
        std::snprintf(detail, sizeof(detail), "to %zu of %zu bytes", size, bytes.size());
        bytes.resize(size);
        break;
    }
    case kDamageFlip:
    {
        // An empty file has no position to draw, and the modulo below would divide by zero. It is
        // still written out as a real empty file.
        if (bytes.empty())
        {
            std::snprintf(detail, sizeof(detail), "empty file, nothing flipped");
            break;
        }
        const int flips = 1 + static_cast<int>(SplitMix(state) % kMaxFlips);
        std::string where;
        for (int i = 0; i < flips; ++i)
        {
            const size_t at = static_cast<size_t>(SplitMix(state) % bytes.size());
            // The mask runs from 1 to 255, never 0, so each flip changes the byte it hits.
            const uint8_t mask = static_cast<uint8_t>(1 + SplitMix(state) % 255);
            bytes[at] = static_cast<char>(static_cast<uint8_t>(bytes[at]) ^ mask);
            where += (i == 0 ? "" : ",") + std::to_string(at);
        }
        std::snprintf(detail, sizeof(detail), "%d byte(s) at %s", flips, where.c_str());
        break;
    }
    case kDamageNoise:
    {
        // The + 1 lets the noise be as long as the original, up to the cap, and keeps the divisor
        // above zero for an empty file. A 10-byte file gives 0 to 10 bytes.
        const size_t size = static_cast<size_t>(SplitMix(state) % (std::min<uint64_t>(bytes.size(), kMaxNoiseBytes) + 1));
        bytes.resize(size);
        for (char& c : bytes)
            c = static_cast<char>(SplitMix(state) & 0xFF);
        std::snprintf(detail, sizeof(detail), "%zu random bytes", size);
        break;
    }
    case kDamagePipe:
        if (mkfifo(target.c_str(), 0644) != 0)
            return Refuse(error, "cannot make a pipe at " + target);
        // Returns without reaching WriteFile, which would wait on the pipe for a reader.
        run.detail = "a named pipe";
        return true;
    case kDamageRemove:
        run.detail = "removed";
        return true;
    case kDamageAssembly:
    {
        // A refusal by DamageAssembly makes the run a failed setup, with the link already gone
        // from the copy.
        const AssemblyDamageKind kind = static_cast<AssemblyDamageKind>(SplitMix(state) % kDamageKindCount);
        std::string why;
        if (!DamageAssembly(bytes, kind, &why))
            return Refuse(error, run.file + ": " + why);
        std::snprintf(detail, sizeof(detail), "%s", GetAssemblyDamageName(kind));
        break;
    }
    default:
        return Refuse(error, "no such damage");
    }
    run.detail = detail;
    if (!WriteFile(target, bytes))
        return Refuse(error, "cannot write " + target);
    return true;
}

namespace
{
// Starts the player through timeout and waits for it. -1 means that timeout itself could not be
// started or waited for.
int RunPlayerOnce(const CampaignOptions& options, int limitSeconds, const std::vector<std::string>& arguments,
                  const std::string& logPath)
{
    // The coreutils time limit ends the player (terminate, then kill two seconds later) and reports it with
    // its own status.
    std::vector<std::string> command{"timeout", "-k", "2", std::to_string(limitSeconds), options.player};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of command, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: the log becomes standard output first, then standard
    // error is made a copy of it, so both streams end up in one file.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// timeout exits with 124 when the limit ends the player, and 137 (128 + 9, SIGKILL) is left when
// the later kill was needed. A SIGKILL from elsewhere reads the same.
bool HitTheLimit(int status)
{
    return status == kTimeoutStatus || status == 128 + 9;
}
} // namespace

int RunPlayerWithLimit(const CampaignOptions& options, const std::vector<std::string>& arguments,
                       const std::string& logPath)
{
    const int status = RunPlayerOnce(options, options.timeLimitSeconds, arguments, logPath);
    if (!HitTheLimit(status))
        return status;
    // A machine busy with other suites can slow a sound run past the limit; a hung player hangs again
    // under a longer one, so only that second run's end counts.
    const int longer = options.timeLimitSeconds * kRetryLimitFactor;
    std::printf("  the player ran past %d s; run again with %d s\n", options.timeLimitSeconds, longer);
    std::fflush(stdout);
    // With a limit of 20 s this attempt gets 80 s. It truncates the log, so nothing of the first
    // attempt is left to judge.
    return RunPlayerOnce(options, longer, arguments, logPath);
}

RunVerdict JudgeRun(int status, const std::string& log, const std::string& damagedFile)
{
    // Looked for first, so a crash report counts even with status 0 or in a run past the limit.
    for (const char* marker : kCrashMarkers)
        if (log.find(marker) != std::string::npos)
            return kRunCrashed;
    // Must come before the signal test, which would call 137 a crash. Status 139, a segmentation
    // fault, passes on to that test.
    if (HitTheLimit(status))
        return kRunHung;
    if (status > 128 || status < 0)
        return kRunCrashed;
    // An empty name would be found in every log, so it is ruled out first.
    const bool named = !damagedFile.empty() && log.find(damagedFile) != std::string::npos;
    if (status == 0)
        return named ? kRunExitWithErrors : kRunCleanExit;
    return named ? kRunRefusedNamed : kRunRefusedUnnamed;
}

bool RunDamageCampaign(const CampaignOptions& options)
{
    const std::vector<std::string> files = ListDataFiles(options.dataFolder);
    if (files.empty())
    {
        std::printf("No files in %s\n", options.dataFolder.c_str());
        return false;
    }
    mkdir(options.workFolder.c_str(), 0755);
    int counts[kRunVerdictCount] = {};
    bool passed = true;
    for (int index = options.firstRun; index < options.firstRun + options.runCount; ++index)
    {
        DamageRun run = PlanDamageRun(options.seed, index, files);
        const std::string root = options.workFolder + "/run-" + std::to_string(index);
        RemoveTree(root);
        mkdir(root.c_str(), 0755);
        const std::string copy = root + "/Data";
        std::string error;
        // This verdict and status -1 stand unless both setup steps succeed; && keeps ApplyDamage
        // from working on a copy that is not fully linked.
        RunVerdict verdict = kRunSetupFailed;
        int status = -1;
        std::string log;
        if (MakeLinkedDataFolder(options.dataFolder, copy, &error) &&
            ApplyDamage(options.dataFolder, copy, options.seed, run, &error))
        {
            // The user root lies in the run's folder, so it is removed with it and is not shared
            // between runs.
            const std::vector<std::string> arguments{"--data",      copy,        "--frames", std::to_string(options.frames),
                                                     "--headless", "--user-root", root + "/user"};
            status = RunPlayerWithLimit(options, arguments, root + "/log");
            ReadFile(root + "/log", log);
            verdict = JudgeRun(status, log, run.file);
        }
        ++counts[verdict];
        std::printf("run %d: %s %s (%s): status %d, %s%s%s\n", index, run.file.c_str(), GetDamageModeName(run.mode),
                    run.detail.c_str(), status, GetRunVerdictName(verdict), error.empty() ? "" : ": ",
                    error.c_str());
        std::fflush(stdout);
        if (IsFailingVerdict(verdict) || options.keepRuns)
        {
            passed = false;
            std::printf("  log kept in %s/log\n", root.c_str());
        }
        else
            RemoveTree(root);
    }
    std::printf("%d runs:", options.runCount);
    for (int verdict = 0; verdict < kRunVerdictCount; ++verdict)
        if (counts[verdict] != 0)
            std::printf(" %d %s;", counts[verdict], GetRunVerdictName(static_cast<RunVerdict>(verdict)));
    std::printf("\n");
    return passed;
}
