#pragma once
// The bound on an ending asked for by a signal. SIGTERM and SIGINT ask the main loop to end the player on
// its next turn, cleanly; a player stuck in a frame (a script that never returns) has no next turn. From
// the first such signal the watchdog gives the loop a grace period; past it, or at a second signal, it
// prints why on standard error and ends the process with status 128 + the signal's number.
//
// Threading: StartTerminationWatchdog on the main thread; NotifyTerminationWatchdog from signal handlers.
// The watchdog's thread blocks every signal and is not known to the scripting runtime.

const double kDefaultTerminationGraceSeconds = 10.0;

// The grace period: HALVO_TERMINATION_GRACE_SECONDS when it holds a positive number (at most an hour),
// else the default.
double TerminationGraceSecondsFromEnvironment();

// Starts the watchdog's thread once; later calls only change the grace period of a watchdog not yet
// woken. False when the thread could not be made (signals then only ask the loop).
bool StartTerminationWatchdog(double graceSeconds);

// Wakes the watchdog; async-signal-safe. Nothing before StartTerminationWatchdog.
void NotifyTerminationWatchdog(int signalNumber);

// The shutdown is over and the process only reports and exits (the sanitizers' exit checks may still take
// a while): the watchdog no longer ends it.
void DisarmTerminationWatchdog();
