#pragma once
// What the start-up measurement reads from a player: with HALVO_REPORT_FIRST_FRAME set (not "0"), the line
// "First frame presented" on standard output once the first frame is drawn and presented; with
// HALVO_FIRST_FRAME_PROGRAMS naming a file, the GL programs that frame had built (their attribute
// bindings and shader sources), so a minimal program can build and draw with the same ones.
//
// Threading: main thread, with the device's context current.

#include <string>

// Both reports, as the environment asks; called once after the first frame.
void ReportFirstFrame();

// Every live ES 2.0 program as "program <attributes>", "attribute <location> <name>" lines, then
// "vertex <bytes>" and "fragment <bytes>" each followed by the source and a newline. False (nothing
// written) without the ES 2.0 table or when the file cannot be written.
bool WriteLiveGlPrograms(const std::string& path);
