#pragma once
// Runs the player over copies of a Data folder with one file damaged: truncated, bytes flipped, replaced
// by noise, replaced by a pipe, removed, or (assemblies) given one of the damages the runtime's compiler
// would meet. The copy is a tree of links to the original with only the damaged file real, so a run costs
// no copy of the folder. Every run must end either with status 0 or with a non-zero status and a log that
// names the damaged file; a run that is killed by the time limit, dies of a signal or prints a sanitizer or
// runtime crash report fails.

#include <cstdint>
#include <string>
#include <vector>

enum DamageMode
{
    kDamageTruncate,
    kDamageFlip,
    kDamageNoise,
    kDamagePipe,
    kDamageRemove,
    kDamageAssembly,
    kDamageModeCount,
};

struct DamageRun
{
    int index = 0;
    std::string file; // relative to the Data folder
    DamageMode mode = kDamageTruncate;
    std::string detail; // what exactly changed, for the report
};

struct CampaignOptions
{
    std::string player;
    std::string dataFolder;
    std::string workFolder;
    uint64_t seed = 1;
    int firstRun = 0;
    int runCount = 0;
    int timeLimitSeconds = 20;
    int frames = 3;
    // Keep every run's folder and log, not only those of failing runs.
    bool keepRuns = false;
};

enum RunVerdict
{
    kRunCleanExit,      // status 0, no error line
    kRunExitWithErrors, // status 0, the log has error lines
    kRunRefusedNamed,   // non-zero, the log names the damaged file
    kRunRefusedUnnamed, // non-zero, the damaged file is not named: a failure
    kRunHung,           // killed by the time limit: a failure
    kRunCrashed,        // a signal, a sanitizer or crash report: a failure
    kRunSetupFailed,    // the damaged copy could not be made: a failure
    kRunVerdictCount,
};

// The whole file as bytes; false when it cannot be opened.
bool ReadFile(const std::string& path, std::string& bytes);
// Replaces the file with the bytes; false when they could not all be written.
bool WriteFile(const std::string& path, const std::string& bytes);

const char* GetDamageModeName(DamageMode mode);
const char* GetRunVerdictName(RunVerdict verdict);
bool IsFailingVerdict(RunVerdict verdict);

// The files of the folder (regular ones, relative, sorted).
std::vector<std::string> ListDataFiles(const std::string& folder);

// The run's damage, drawn from the seed and the run index alone: the same run on any machine.
DamageRun PlanDamageRun(uint64_t seed, int index, const std::vector<std::string>& files);

// Makes root/Data as links to dataFolder's files. False with *error on failure.
bool MakeLinkedDataFolder(const std::string& dataFolder, const std::string& copy, std::string* error);

// Removes a run's folder and everything in it (links, not what they point to).
void RemoveDamageRunFolder(const std::string& path);

// Applies the run's damage to the file in the linked copy (made real first). Seeded by the run.
bool ApplyDamage(const std::string& dataFolder, const std::string& copy, uint64_t seed, DamageRun& run,
                 std::string* error);

// Runs the player under the time limit with its output in logPath; the exit status, or 128 + signal, or
// -1 when it could not start. Waits for the child, which the time limit ends. A run that reaches the limit
// is run once more under four times the limit, and that run's status and log are the answer.
int RunPlayerWithLimit(const CampaignOptions& options, const std::vector<std::string>& arguments,
                       const std::string& logPath);

// The verdict of a run from its status and log.
RunVerdict JudgeRun(int status, const std::string& log, const std::string& damagedFile);

// Runs the options' runs; prints one line per run and a summary; true when none failed.
bool RunDamageCampaign(const CampaignOptions& options);
