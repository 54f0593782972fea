/*
 * Holds the counts, recorded calls and errors gathered from the wrapped GL tables, and turns the
 * wrapping on and off. Enable sets the flags, clears old results and then installs the thunks;
 * Record and ReportError add to the lists, and the GLCallLayer functions read them back. The
 * per-table counts live in the two TableState objects, which kTables lets the summing functions
 * walk together.
 */
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"

#include <cstring>
#include <set>
#include <tuple>

#include "Runtime/GfxDevice/opengles20/GLCallThunk.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace GLCallLayerDetail
{
bool gRecording = false;
bool gCheckErrors = false;
} // namespace GLCallLayerDetail

namespace
{
using GLCallLayerDetail::TableState;

bool gEnabled = false;
std::vector<GLCall> gRecorded;
std::vector<GLErrorReport> gErrors;
// (api, entry, error) already logged: a call that fails every frame logs once, not every frame.
std::set<std::tuple<int, int, unsigned>> gLoggedErrors;
uint64_t gErrorCount = 0;
// The reports kept for GetErrors; past this only the count grows, so a long run's memory stays flat.
const size_t kMaxKeptErrors = 4096;

TableState* const kTables[] = {&GLCallLayerDetail::gGLES2State, &GLCallLayerDetail::gGLES11State};

void ZeroCounts()
{
    // counts is cleared by entryCount elements, so the two must agree for each table.
    for (TableState* table : kTables)
        std::memset(table->counts, 0, sizeof(uint64_t) * static_cast<size_t>(table->entryCount));
}
} // namespace

namespace GLCallLayerDetail
{
void Record(const TableState& table, int entry, std::vector<GLArg>&& args)
{
    gRecorded.push_back(GLCall{table.api, entry, table.entryName(entry), std::move(args)});
}

void ReportError(const TableState& table, int entry, unsigned error)
{
    const char* name = table.entryName(entry);
    ++gErrorCount;
    if (gErrors.size() < kMaxKeptErrors)
        gErrors.push_back(GLErrorReport{name, error});
    // insert reports whether the triple is new. Five failures of one entry with the same code
    // raise the count by 5 but log one line.
    if (gLoggedErrors.insert(std::make_tuple(table.api, entry, error)).second)
        ErrorString(FormatString("GL error 0x%04X after %s", error, name));
}
} // namespace GLCallLayerDetail

namespace GLCallLayer
{
void Enable(bool checkErrors)
{
    GLCallLayerDetail::gCheckErrors = checkErrors;
    GLCallLayerDetail::gRecording = false;
    // Cleared before the thunks go in, so the first wrapped call is counted from zero.
    Reset();
    gEnabled = true;
    GLCallLayerDetail::InstallGLES2Thunks();
    GLCallLayerDetail::InstallGLES11Thunks();
}

void Disable()
{
    // Counts, recorded calls and errors are left alone here, so results can be read after
    // disabling.
    GLCallLayerDetail::RemoveGLES2Thunks();
    GLCallLayerDetail::RemoveGLES11Thunks();
    gEnabled = false;
    GLCallLayerDetail::gRecording = false;
}

bool IsEnabled()
{
    return gEnabled;
}

void Reset()
{
    ZeroCounts();
    gRecorded.clear();
    gErrors.clear();
    gLoggedErrors.clear();
    gErrorCount = 0;
}

uint64_t CountES2(int entry)
{
    const TableState& table = GLCallLayerDetail::gGLES2State;
    // An index outside the table gives 0 instead of reading past the counts.
    return entry >= 0 && entry < table.entryCount ? table.counts[entry] : 0;
}

uint64_t CountES11(int entry)
{
    const TableState& table = GLCallLayerDetail::gGLES11State;
    return entry >= 0 && entry < table.entryCount ? table.counts[entry] : 0;
}

uint64_t Count(const char* name)
{
    if (name == nullptr)
        return 0;
    uint64_t total = 0;
    // Names are compared as text across both tables: 2 calls of glClear in one and 1 in the other
    // give 3.
    for (const TableState* table : kTables)
        for (int entry = 0; entry < table->entryCount; ++entry)
            if (std::strcmp(table->entryName(entry), name) == 0)
                total += table->counts[entry];
    return total;
}

uint64_t TotalCount()
{
    uint64_t total = 0;
    for (const TableState* table : kTables)
        for (int entry = 0; entry < table->entryCount; ++entry)
            total += table->counts[entry];
    return total;
}

// A name called through both tables appears twice, once for each, because entries are not merged
// here.
std::string DescribeCounts()
{
    std::string text;
    for (const TableState* table : kTables)
        for (int entry = 0; entry < table->entryCount; ++entry)
            if (table->counts[entry] != 0)
            {
                if (!text.empty())
                    text += ", ";
                text += FormatString("%s %llu", table->entryName(entry),
                                     static_cast<unsigned long long>(table->counts[entry]));
            }
    return text.empty() ? "no calls" : text;
}

void SetRecording(bool record)
{
    // Turning recording off keeps the calls gathered so far; Reset is what drops them.
    GLCallLayerDetail::gRecording = record;
}

const std::vector<GLCall>& GetRecordedCalls()
{
    // This is the live list: later recording can move its elements and Reset empties it, so copy
    // what must last.
    return gRecorded;
}

std::vector<GLCall> GetRecordedCalls(const char* name)
{
    std::vector<GLCall> calls;
    if (name == nullptr)
        return calls;
    // The matches are copied, so unlike the full list they survive a Reset.
    for (const GLCall& call : gRecorded)
        if (std::strcmp(call.name, name) == 0)
            calls.push_back(call);
    return calls;
}

const std::vector<GLErrorReport>& GetErrors()
{
    // May hold fewer entries than GetErrorCount reports, since the list stops growing at
    // kMaxKeptErrors.
    return gErrors;
}

uint64_t GetErrorCount()
{
    return gErrorCount;
}
} // namespace GLCallLayer
