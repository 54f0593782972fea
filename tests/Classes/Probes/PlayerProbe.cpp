/*
 * Starts a program, gathers what it prints through a pipe and turns its end into a status, first
 * for the tool that writes the Data folder and then for the player. RunPlayerProbe sends both
 * through RunChild, with the caller's prepare step between them, and copies the player's outcome
 * into its result. The functions after it only read text: EngineLogEntries cuts the output into
 * entries, and ExpectNoEngineLog fails the test when one is left. What stays after a call is the
 * work folder on disk, named after the running test and removed at the start of the next run.
 */
#include "tests/Classes/Probes/PlayerProbe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
struct ChildResult
{
    // Stays -1 when the pipe or the fork failed; output then holds the reason.
    int status = -1;
    bool timedOut = false;
    std::string output;
};

// The process environment with the entries set over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& entries)
{
    std::map<std::string, std::string> values;
    // Names in the order first seen. Setting a name again changes its value but not its place: A=3
    // over A=1, B=2 gives A=3, B=2.
    std::vector<std::string> order;
    auto put = [&](const std::string& entry)
    {
        const size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        if (values.find(name) == values.end())
            order.push_back(name);
        // An entry without an equals sign is kept as a name with an empty value.
        values[name] = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
    };
    for (char** entry = environ; *entry != nullptr; ++entry)
        put(*entry);
    for (const std::string& entry : entries)
        put(entry);
    std::vector<std::string> merged;
    for (const std::string& name : order)
        merged.push_back(name + "=" + values[name]);
    return merged;
}

// Runs the program in a process group of its own, its output and errors collected through one pipe.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutSeconds,
                     const std::string& signalWhen, int signalNumber)
{
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0)
    {
        result.output = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // Built before the fork, because the child of a process with several threads may only make
    // async-signal-safe calls until it execs. args and envp point into argv and environment, which
    // must outlive the execve.
    std::vector<std::string> environment = MergedEnvironment(env);
    std::vector<char*> args, envp;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        setpgid(0, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execve(args[0], args.data(), envp.data());
        // Reached only when execve fails. _exit does not flush the stdio buffers copied from the
        // parent, and 127 becomes the status.
        _exit(127);
    }
    // With the parent's own write end open, read would never report the end of the output.
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        result.output = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    // Set here as well as in the child: whichever runs first, the group exists before the parent
    // can kill it through -pid.
    setpgid(pid, pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // An empty signalWhen counts as already sent, since find would match it in the first output.
    bool signalled = signalWhen.empty();
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            // The loop ends but waitpid below still reaps the child, so a player running until now
            // ends with timedOut set and status -9.
            result.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        pollfd entry = {fds[0], POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // The end of file comes once no process holds the write end, so a helper that inherited it
        // keeps the loop going, at most to the deadline.
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
        // Searches all the output so far, so a text split over two reads is still found.
        if (!signalled && result.output.find(signalWhen) != std::string::npos)
        {
            signalled = true;
            kill(pid, signalNumber);
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Exit codes are zero or more and signals are negative, so the two cannot be confused.
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = -WTERMSIG(status);
    // Whatever the player started in its group goes with it.
    kill(-pid, SIGKILL);
    return result;
}

std::string CurrentTestName()
{
    // Parameterized tests have slashes in their names, which would nest folders, so they become
    // underscores. Outside a test there is no info and the name is "probe".
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "probe";
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}
} // namespace

PlayerProbeResult RunPlayerProbe(const PlayerProbeOptions& options)
{
    PlayerProbeResult result;
    const fs::path work = fs::path(HALVO_PROBE_WORK) / CurrentTestName();
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work, error);
    result.workFolder = work.string();
    result.dataFolder = (work / "Data").string();
    result.userRoot = (work / "User").string();

    std::vector<std::string> writeArgs = {HALVO_PROBE_DATA_TOOL, result.dataFolder, HALVO_PROBE_MANAGED,
                                          HALVO_PROBE_ASSEMBLY, options.sampleProfile ? HALVO_PROBE_PROFILE : "-"};
    writeArgs.insert(writeArgs.end(), options.classes.begin(), options.classes.end());
    const ChildResult written = RunChild(writeArgs, {"MONO_DEBUG=no-gdb-backtrace"}, 120, std::string(), 0);
    // The status keeps its initial -1000 here, which tells a failed preparation from a failed
    // player.
    if (written.status != 0 || written.timedOut)
    {
        result.output = "The probe Data folder was not written (status " + std::to_string(written.status) + "):\n" +
                        written.output;
        return result;
    }
    // Runs after the tool has finished and before the player starts, so it may edit or even move
    // the folder. The arguments below still name result.dataFolder.
    if (options.prepare)
        options.prepare(result.dataFolder);

    std::vector<std::string> args = {HALVO_PROBE_PLAYER, "--data", result.dataFolder, "--frames",
                                     std::to_string(options.frames), "--user-root", result.userRoot};
    if (options.headless)
        args.push_back("--headless");
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env = {"MONO_DEBUG=no-gdb-backtrace", "MESA_SHADER_CACHE_DISABLE=true", "LP_NUM_THREADS=2",
                                    "UBSAN_OPTIONS=print_stacktrace=1"};
    if (options.headless)
        env.push_back("HALVO_HEADLESS=1");
    // The caller's entries go last because MergedEnvironment lets the later value win.
    env.insert(env.end(), options.env.begin(), options.env.end());
    const ChildResult ran = RunChild(args, env, options.timeoutSeconds, options.signalWhen, options.signalNumber);
    result.status = ran.status;
    result.timedOut = ran.timedOut;
    result.output = ran.output;
    return result;
}

std::vector<std::string> EngineLogEntries(const std::string& output)
{
    // entryStart is the lower bound for the next entry's text, so that no entry reaches back into
    // the one before.
    std::vector<std::string> entries;
    size_t entryStart = 0;
    for (size_t at = output.find("Filename: "); at != std::string::npos; at = output.find("Filename: ", at + 1))
    {
        size_t lineEnd = output.find('\n', at);
        if (lineEnd == std::string::npos)
            lineEnd = output.size();
        const size_t fileStart = at + std::strlen("Filename: ");
        const size_t fileEnd = output.find(" Line: ", fileStart);
        const std::string file =
            fileEnd != std::string::npos && fileEnd < lineEnd ? output.substr(fileStart, fileEnd - fileStart) : "";
        // A single-line entry starts its line; a longer one starts after the blank line before it.
        size_t start = output.rfind('\n', at);
        start = start == std::string::npos || start < entryStart ? entryStart : start + 1;
        // Only the opening parenthesis stands before "Filename: " on this line, so the message is
        // on the lines above.
        if (start + 1 == at)
        {
            const size_t blank = output.rfind("\n\n", at);
            start = blank == std::string::npos || blank < entryStart ? entryStart : blank + 2;
        }
        // Script logs are dropped, yet entryStart still moves past them. A line without " Line: "
        // gives an empty file name and counts as an engine entry.
        if (file != "Runtime/ExportGenerated/DebugBindings")
            entries.push_back(output.substr(start, lineEnd - start));
        entryStart = lineEnd < output.size() ? lineEnd + 1 : lineEnd;
    }
    return entries;
}

void ExpectNoEngineLog(const PlayerProbeResult& result)
{
    const std::vector<std::string> engine = EngineLogEntries(result.output);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(engine.empty()) << engine.front();
}

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // An empty part would match at the same place forever.
    if (part.empty())
        return 0;
    // Steps over each match, so overlapping ones are not counted: "aa" occurs twice in "aaaa" and
    // once in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
