#pragma once
// Runs the real HalvoPlayer on a Data folder written for the test: the sample level plus one game object
// per probe class (named after the class without its namespace), each running that class of the probe
// assembly (every script under tests/Classes/Probes/Scripts). The folder, the user root and everything
// the run leaves lie in a work folder named after the current test, made anew for each run.
//
// The player runs as a child process with its standard output and error merged into the result; one past
// its time-out is killed (with its process group). One run at a time per test process.

#include <csignal>
#include <functional>
#include <string>
#include <vector>

struct PlayerProbeOptions
{
    // Probe classes ("Name" or "Namespace.Name"), one game object each, in this order.
    std::vector<std::string> classes;
    int frames = 10;
    // More player arguments, after --data, --frames and --user-root.
    std::vector<std::string> args;
    // "NAME=value" entries for the player's environment (over the test's own).
    std::vector<std::string> env;
    int timeoutSeconds = 120;
    // Headless (HALVO_HEADLESS=1 and --headless); false leaves the display to the environment.
    bool headless = true;
    // The sample device profile (768x1024 portrait) as the folder's DeviceProfile.json; false: none.
    bool sampleProfile = true;
    // Edits the written Data folder before the run.
    std::function<void(const std::string& dataFolder)> prepare;
    // Once the output holds this text, the player gets signalNumber (once).
    std::string signalWhen;
    int signalNumber = SIGTERM;
};

struct PlayerProbeResult
{
    // The exit status; minus the signal number when a signal ended the player; -1000 when the Data
    // folder could not be written (output says why).
    int status = -1000;
    bool timedOut = false;
    std::string output;
    std::string dataFolder;
    std::string userRoot;
    std::string workFolder;
};

PlayerProbeResult RunPlayerProbe(const PlayerProbeOptions& options);

// The engine's log entries in the output that did not come from a script's Debug.Log (errors, warnings
// and logs that name an engine source file), each as its message line and its "(Filename: ...)" line.
std::vector<std::string> EngineLogEntries(const std::string& output);

// Expects no such entry in the output (a failure names the first).
void ExpectNoEngineLog(const PlayerProbeResult& result);

// How many times part occurs in text.
int CountOccurrences(const std::string& text, const std::string& part);
