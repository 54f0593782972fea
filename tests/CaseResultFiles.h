#pragma once
// Case results as files, for suites whose cases all run in one process: with HALVO_TEST_RESULTS naming a
// folder, every finished case leaves cases/<name> there (its verdict, time and failure texts), the running
// case's name stands in the file "current", and the file "done" holds the failed-case count once the last
// case ended. tests/tools/shared-run.sh reports each case to ctest from these files.

// Installs the writer when the variable is set, except in a death test's child process (its case belongs to
// the parent). Call after testing::InitGoogleTest.
void InstallCaseResultFiles();
