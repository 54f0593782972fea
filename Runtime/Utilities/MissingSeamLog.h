#pragma once
// The run-time half of the seams' check: a lower layer that reaches a hook nobody installed logs that once,
// naming the seam and what does not happen, instead of going silently dead. Any thread.

#include <string>

// Logs "No <seam> is installed: <consequence>" as an error the first time a seam is reported; later reports
// of the same seam log nothing. Answers whether this call logged.
bool LogMissingSeamOnce(const char* seam, const char* consequence);
// Forgets which seams were reported, so each logs again (tests, a restarted engine).
void ResetMissingSeamLog();
