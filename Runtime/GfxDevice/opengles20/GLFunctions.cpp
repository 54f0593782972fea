/*
 * Fills the GL function table and swaps it between the real entry points and the call layer's
 * thunks. LoadGLES2Functions looks up each listed name through GetGLProcAddress into a local table
 * and publishes it in gGL when no core entry is missing. InstallGLES2Thunks then moves the real
 * pointers to gReal and puts thunks into gGL, and RemoveGLES2Thunks moves them back. Names,
 * counters and thunks are all indexed by GLES2Entry, so they rely on the entry lists being
 * expanded in one order, core before extensions.
 */
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include "Runtime/GfxDevice/opengles20/GLCallThunk.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

GLES2Functions gGL = {};

namespace
{
// The real entry points while the call layer has swapped gGL for thunks.
GLES2Functions gReal = {};
// Set once a complete table is in gGL and not cleared afterwards; installing thunks needs it.
bool gLoaded = false;
bool gThunksInstalled = false;
// One counter per entry index, reached by the thunks through gGLES2State.
uint64_t gCounts[GLES2Entry::Count] = {};

// Built from the same lists in the same order as the GLES2Entry indices, so the name at
// GLES2Entry::glClear is "glClear". The assertion below checks the number of names, not their
// order.
const char* const kEntryNames[] = {
#define HALVO_GL_NAME(ret, name, params) #name,
    HALVO_GLES2_CORE_ENTRIES(HALVO_GL_NAME) HALVO_GLES2_EXT_ENTRIES(HALVO_GL_NAME)
#undef HALVO_GL_NAME
};
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == GLES2Entry::Count, "one name per entry");

// Goes through gReal, so reading the error does not pass through the glGetError thunk in gGL.
// gReal is filled by InstallGLES2Thunks, so this must not be called before that.
unsigned RealGetError()
{
    return gReal.glGetError();
}

// The program's own image, opened on first use and kept for the process.
void* OwnImage()
{
    // A null path asks dlopen for the main program, whose handle also finds symbols in the
    // libraries loaded with it. The static runs this once, so a failed open is kept as null too.
    static void* image = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY);
    return image;
}
} // namespace

namespace GLCallLayerDetail
{
TableState gGLES2State = {2,       GLES2Entry::Count, &GetGLES2EntryName,
                          gCounts, &RealGetError,     GLES2Entry::glGetError};

void InstallGLES2Thunks()
{
    // A second install would copy the thunks from gGL into gReal, and each thunk would then end up
    // calling itself. Before loading there are no pointers to wrap.
    if (!gLoaded || gThunksInstalled)
        return;
    gReal = gGL;
// An entry that is null stays null in gGL, so a caller's null test on an extension entry gives the
// same answer with thunks as without.
#define HALVO_GL_THUNK(ret, name, params)                                                                    \
    if (gReal.name != nullptr)                                                                               \
        gGL.name =                                                                                           \
            &Thunk<GLES2Functions, &gReal, &gGLES2State, GLES2Entry::name, &GLES2Functions::name>::Call;
    HALVO_GLES2_CORE_ENTRIES(HALVO_GL_THUNK)
    HALVO_GLES2_EXT_ENTRIES(HALVO_GL_THUNK)
#undef HALVO_GL_THUNK
    gThunksInstalled = true;
}

void RemoveGLES2Thunks()
{
    if (!gThunksInstalled)
        return;
    // Restores the whole table at once, including the entries that were null and never wrapped.
    gGL = gReal;
    gThunksInstalled = false;
}
} // namespace GLCallLayerDetail

void* GetGLProcAddress(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    // EGL is asked first, but depending on its version and extensions it may return null for core
    // functions, which are then looked up as ordinary exported symbols.
    if (void* address = reinterpret_cast<void*>(eglGetProcAddress(name)))
        return address;
    void* image = OwnImage();
    if (image == nullptr)
        return nullptr;
    return dlsym(image, name);
}

bool LoadGLES2Functions()
{
    if (gLoaded)
        return true;
    // Filled aside so that a failed load leaves gGL as it was, with no half-filled table to call
    // through. The flag lets the loop of entries run to the end, so one attempt logs all missing
    // core names.
    GLES2Functions table = {};
    bool complete = true;
#define HALVO_GL_LOAD_CORE(ret, name, params)                                                                \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(GetGLProcAddress(#name));                        \
    if (table.name == nullptr)                                                                               \
    {                                                                                                        \
        ErrorString(FormatString("OpenGL ES 2.0 entry point %s not found", #name));                          \
        complete = false;                                                                                    \
    }
#define HALVO_GL_LOAD_EXT(ret, name, params)                                                                 \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(GetGLProcAddress(#name));
    HALVO_GLES2_CORE_ENTRIES(HALVO_GL_LOAD_CORE)
    HALVO_GLES2_EXT_ENTRIES(HALVO_GL_LOAD_EXT)
#undef HALVO_GL_LOAD_CORE
#undef HALVO_GL_LOAD_EXT
    if (!complete)
        return false;
    gGL = table;
    gLoaded = true;
    // Must come after gGL and gLoaded are set: the install copies gGL and returns at once while
    // gLoaded is false. This covers a call layer that was enabled before the functions were
    // loaded.
    if (GLCallLayer::IsEnabled())
        GLCallLayerDetail::InstallGLES2Thunks();
    return true;
}

bool AreGLES2FunctionsLoaded()
{
    return gLoaded;
}

const char* GetGLES2EntryName(int entry)
{
    // Count itself is outside the range: it is the number of entries, one past the last valid
    // index.
    if (entry < 0 || entry >= GLES2Entry::Count)
        return "?";
    return kEntryNames[entry];
}
