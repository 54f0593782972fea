#pragma once
// The two engine-wide component tables: which component classes must already be on a game object before
// a class can be added (rows given by class name, inherited by every registered derived class), and
// which classes a game object may carry more than once. The game-object utility (GameObjectUtility.h)
// applies them when it adds and removes components; script-declared requirements are not in here.
//
// Threading: main thread only, no lock. The tables are built at the first query, so they must not be
// asked before the class registry is complete; they live until exit.

#include <vector>

// Sorted ascending, without repeats; a class with no requirements gets an empty list (created by the
// query). The reference stays valid until exit.
const std::vector<int>& FindRequiredComponents(int classID);

// Compared by exact class id; false for every class not in the table.
bool IsMultipleAllowed(int classID);

// Builds both tables the first time it is called; later calls do nothing.
void BuildComponentRequirements();
