/*
 * Looks up the ES 1.1 entry points by name and publishes them in gGLES, then swaps that table's
 * entries for counting thunks and back as the call layer asks. The load comes first, since the
 * swap does nothing until a load has succeeded. While thunks are in place gGLES holds them and
 * gReal holds the driver's addresses, so a call goes from gGLES to a thunk, through gReal to the
 * driver, and back through the optional error check. The two flags keep the copies between the
 * tables from running twice or in the wrong order.
 */
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLProcAddress.h"

#include "Runtime/GfxDevice/opengles20/GLCallThunk.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

GLES11Functions gGLES = {};

namespace
{
// The real entry points while the call layer has swapped gGLES for thunks.
GLES11Functions gReal = {};
bool gLoaded = false;
bool gThunksInstalled = false;
// Indexed by GLES11Entry and raised by the thunks through gGLES11State. Neither installing nor
// removing thunks clears it, so calls made while no thunks are in place are simply not counted.
uint64_t gCounts[GLES11Entry::Count] = {};

const char* const kEntryNames[] = {
#define HALVO_GL_NAME(ret, name, params) #name,
    HALVO_GLES11_CORE_ENTRIES(HALVO_GL_NAME) HALVO_GLES11_EXT_ENTRIES(HALVO_GL_NAME)
#undef HALVO_GL_NAME
};
// The array takes its length from the lists, so this catches a list left out here or in the enum.
// It compares lengths only: the order, core then extension, must also match the enum, or indices
// would give the wrong names.
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == GLES11Entry::Count, "one name per entry");

// Goes to gReal so that the layer's own check after each call is neither counted nor recorded as a
// glGetError of the program. It needs gReal filled, which holds whenever a thunk is running.
unsigned RealGetError()
{
    return gReal.glGetError();
}

} // namespace

namespace GLCallLayerDetail
{
// Positional, in the field order of TableState. The last field lets AfterCall skip glGetError
// itself, whose result belongs to the caller.
TableState gGLES11State = {1,       GLES11Entry::Count, &GetGLES11EntryName,
                           gCounts, &RealGetError,      GLES11Entry::glGetError};

void InstallGLES11Thunks()
{
    // A second install would copy thunks into gReal, and each thunk would then call itself without
    // end.
    if (!gLoaded || gThunksInstalled)
        return;
    gReal = gGLES;
// An entry the driver lacks stays null in gGLES, so a null test gives the same answer with and
// without the layer.
#define HALVO_GL_THUNK(ret, name, params)                                                                    \
    if (gReal.name != nullptr)                                                                               \
        gGLES.name =                                                                                         \
            &Thunk<GLES11Functions, &gReal, &gGLES11State, GLES11Entry::name, &GLES11Functions::name>::Call;
    HALVO_GLES11_CORE_ENTRIES(HALVO_GL_THUNK)
    HALVO_GLES11_EXT_ENTRIES(HALVO_GL_THUNK)
#undef HALVO_GL_THUNK
    gThunksInstalled = true;
}

void RemoveGLES11Thunks()
{
    // Without an install gReal may still be all null, and copying it back would wipe a loaded
    // gGLES.
    if (!gThunksInstalled)
        return;
    gGLES = gReal;
    gThunksInstalled = false;
}
} // namespace GLCallLayerDetail

bool LoadGLES11Functions()
{
    if (gLoaded)
        return true;
    // Filled on the side, so a failed load leaves gGLES as it was and a later call can try again.
    GLES11Functions table = {};
    bool complete = true;
// Notes the failure and carries on, so one run logs all the missing core names and not just the
// first.
#define HALVO_GL_LOAD_CORE(ret, name, params)                                                                \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(GetGLProcAddress(#name));                        \
    if (table.name == nullptr)                                                                               \
    {                                                                                                        \
        ErrorString(FormatString("OpenGL ES 1.1 entry point %s not found", #name));                          \
        complete = false;                                                                                    \
    }
// A missing extension is no failure and is not logged; the member just stays null.
#define HALVO_GL_LOAD_EXT(ret, name, params)                                                                 \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(GetGLProcAddress(#name));
    HALVO_GLES11_CORE_ENTRIES(HALVO_GL_LOAD_CORE)
    HALVO_GLES11_EXT_ENTRIES(HALVO_GL_LOAD_EXT)
#undef HALVO_GL_LOAD_CORE
#undef HALVO_GL_LOAD_EXT
    if (!complete)
        return false;
    gGLES = table;
    // Must come before the install below, which returns at once while this is false.
    gLoaded = true;
    // Covers a layer that was enabled before the load, when there were no entries to wrap yet.
    if (GLCallLayer::IsEnabled())
        GLCallLayerDetail::InstallGLES11Thunks();
    return true;
}

bool AreGLES11FunctionsLoaded()
{
    return gLoaded;
}

const char* GetGLES11EntryName(int entry)
{
    // Count itself is refused too, as it is one past the last name: 0 gives "glAlphaFunc", while
    // -1 and Count give "?".
    if (entry < 0 || entry >= GLES11Entry::Count)
        return "?";
    return kEntryNames[entry];
}
