#pragma once
// What the player checks in its data folder before the scripting runtime starts. The runtime opens its
// class libraries, symbol files and configuration itself, blocking on a pipe and trusting the bytes it
// reads, and it ends the process by itself when its core library is missing; the engine's own opens are
// refused by type as they happen. So every file of the Managed folder must be a regular file, every
// assembly there must pass the assembly check, the runtime configuration must be well-formed, and the
// game's own files must be there, before anything reads them.

#include <string>
#include <vector>

// The files a player cannot run without, relative to the data folder.
const std::vector<std::string>& GetRequiredPlayerDataFiles();

struct PlayerDataFaults
{
    // What the runtime would read: its class libraries, symbols and configuration.
    std::vector<std::string> runtime;
    // The game's own files. Not checked without a main data file, whose absence start-up reports itself.
    std::vector<std::string> game;
    bool Empty() const { return runtime.empty() && game.empty(); }
};

// One line per fault, each naming its file; empty when the data folder can start.
PlayerDataFaults CheckPlayerDataFolder(const std::string& dataFolder);

// True when text is a well-formed XML document as far as the runtime's configuration reader needs it:
// one root element, balanced and matching tags, quoted attributes, closed comments and declarations.
// On false, *reason (when given) says what failed first.
bool IsWellFormedConfigText(const std::string& text, std::string* reason = nullptr);

// Logs an error naming each file of the data folder the readers found damaged so far (each once, however
// often it is asked); true when there was one. Files outside the folder (downloads, caches) do not count.
bool ReportDamagedPlayerDataFiles(const std::string& dataFolder);
