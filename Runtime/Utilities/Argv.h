#pragma once
// The process's command line, kept as the process received it (index 0 is the program). Set once by main
// before the engine starts and read freely afterwards; the vector must outlive every query.

#include <string>

void SetupArgv(int argc, const char* const* argv);
// True when some argument, index 0 included, is "-" followed by the name, ignoring ASCII case.
bool HasARGV(const std::string& name);
bool IsBatchmode();
bool IsAutomated();
// True unless started with -batchmode or -automated.
bool IsHumanControllingUs();
