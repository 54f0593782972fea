#pragma once
// The counting and recording layer over the GL function tables. While enabled, every entry of each
// loaded table (gGL, gGLES) is replaced by a thunk that counts the call, optionally records its
// arguments, calls the real entry point and, when asked, checks glGetError right after it. The engine
// keeps calling through the tables and never knows; tests and benchmarks turn "sends nothing the second
// time" into call counts. Main thread only, as GL itself; enabling or disabling must not race a GL call.

#include <cstdint>
#include <string>
#include <vector>

// One argument as recorded: integers, enums and booleans in i (and f), floats in f (and truncated in i),
// pointers as their address in i.
struct GLArg
{
    int64_t i;
    double f;
};

struct GLCall
{
    int api;          // 2: the ES 2.0 table, 1: the ES 1.1 table
    int entry;        // GLES2Entry or GLES11Entry index
    const char* name; // the entry point's name
    std::vector<GLArg> args;
};

// A GL error seen right after a call (only with error checks on).
struct GLErrorReport
{
    const char* name;
    unsigned error;
};

namespace GLCallLayer
{
// Wraps every loaded table; a table loaded later is wrapped when it loads. With checkErrors each call is
// followed by a glGetError of its own, and an error is kept (GetErrors) and logged as
// "GL error 0x%04X after %s", once per entry point and error until the next Reset. The counts start from
// zero.
void Enable(bool checkErrors);
// Puts the real entry points back; the counts stay readable.
void Disable();
bool IsEnabled();

// Zeroes every count and forgets recorded calls and errors.
void Reset();
uint64_t CountES2(int entry);
uint64_t CountES11(int entry);
// The count of a name summed over both tables; 0 for an unknown name.
uint64_t Count(const char* name);
// All calls counted since the last Reset.
uint64_t TotalCount();
// "glClear 2, glEnable 1" for every entry with a count, in table order; for failure messages.
std::string DescribeCounts();

// Recording keeps every call with its arguments from now on (off after Enable).
void SetRecording(bool record);
const std::vector<GLCall>& GetRecordedCalls();
// The recorded calls of one entry point, in order.
std::vector<GLCall> GetRecordedCalls(const char* name);

// The first 4096 errors since the last Reset, in order; GetErrorCount counts them all.
const std::vector<GLErrorReport>& GetErrors();
uint64_t GetErrorCount();
} // namespace GLCallLayer
