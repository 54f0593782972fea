#pragma once
// Every seam the player relies on, in one table: the hooks lower layers declare and higher ones fill in
// (Set...Func, Set...Hooks and their kin). A row names the seam, says how to ask whether it is installed,
// and, when the player's start-up installs it here, how to install it; a row without an install function is
// filled by its own subsystem's start (a class initialiser, the scripting runtime, the device) and only
// checked here.
//
// The start-up (PlatformInitApplicationWithDataFolder) runs InstallPlayerSeams right after the scripting
// runtime starts, and CheckPlayerSeams once the engine's graphics side is up: a seam still empty then is
// logged by name and the start-up fails. `HalvoPlayer --check-seams` prints the whole table.
//
// A new seam is one more row of kPlayerSeams (PlayerSeams.cpp). Main thread only.

#include <cstddef>
#include <string>
#include <vector>

struct PlayerSeam
{
    const char* name;
    // Fills the seam; null when another start-up step does (the comment of the row says which).
    void (*install)();
    // True once the seam is filled.
    bool (*installed)();
};

// The table, in start-up order; count set to its length.
const PlayerSeam* GetPlayerSeams(size_t& count);

// Runs every row's install function in table order, leaving out the row named skip (null: none), so a test
// can start without one seam.
void InstallPlayerSeams(const char* skip = nullptr);

// The names of the rows whose seam is empty, in table order.
std::vector<std::string> FindMissingSeams(const PlayerSeam* seams, size_t count);

// The start-up check over the player's table: logs "The seam <name> is not installed" as an error for each
// empty seam and answers false when there was one. With list, first prints one line per row
// ("Seam <name>: installed" or "Seam <name>: NOT INSTALLED").
bool CheckPlayerSeams(bool list = false);
