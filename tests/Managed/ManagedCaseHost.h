#pragma once
// The native host of the managed case runner (tests/Managed/Runner): the script-behaviour world with the
// runner and one fixture assembly loaded. Host services that cases call by internal call are registered
// by RegisterHostServices (ManagedHostServices.cpp).

#include <string>

#include "tests/Managed/FrameStepper.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

class ManagedCaseHost : public ScriptBehaviourTest, public SteppedLogSource
{
public:
    void RunFrame();
    // The host's log, for the frame stepper.
    size_t LogEntryCount() const override;
    SteppedLogEntry LogEntryAt(size_t index) const override;

protected:
    void SetUp() override;
    void TearDown() override;

    // The runner's report for the class and its failed-case count (-1 when the runner itself failed).
    int RunFixtureClass(const std::string& className, std::string* report);
    // Runs the class HALVO_CASE_CLASS names, prints the runner's report and fails on a failed case.
    void RunFixtureClassOfTheEnvironment();

    std::string m_FixturePath;
    // How many game assemblies follow the runner (from index 3).
    int m_GameAssemblyCount = 0;

private:
    // One script asset per behaviour class of the game assemblies and the fixture.
    void RegisterGameScripts();
};

// The host's internal calls beyond HalvoCases.Host::Frame: once per process, after the runtime started.
void RegisterHostServices();
// Ends a capture and resets the game service the cases used.
void StopHostServices();
