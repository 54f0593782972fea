#pragma once
// Internal to the GL tables: the thunk each table entry is swapped for while the call layer is enabled.
// One instantiation per entry, so a call costs one counter increment and an indirect call when neither
// recording nor error checks are on.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"

namespace GLCallLayerDetail
{
// What the layer keeps per table.
struct TableState
{
    int api;
    int entryCount;
    const char* (*entryName)(int entry);
    uint64_t* counts;
    // The real glGetError of the table, for the checks.
    unsigned (*getError)();
    int getErrorEntry;
};

extern bool gRecording;
extern bool gCheckErrors;

void Record(const TableState& table, int entry, std::vector<GLArg>&& args);
void ReportError(const TableState& table, int entry, unsigned error);

template <typename T> GLArg ToArg(T value)
{
    if constexpr (std::is_pointer<T>::value)
        return GLArg{static_cast<int64_t>(reinterpret_cast<intptr_t>(value)), 0.0};
    else if constexpr (std::is_floating_point<T>::value)
        return GLArg{static_cast<int64_t>(value), static_cast<double>(value)};
    else
        return GLArg{static_cast<int64_t>(value), static_cast<double>(value)};
}

inline void AfterCall(const TableState& table, int entry)
{
    if (gCheckErrors && entry != table.getErrorEntry)
    {
        const unsigned error = table.getError();
        if (error != 0)
            ReportError(table, entry, error);
    }
}

template <typename T> struct MemberFunctionType;
template <typename C, typename F> struct MemberFunctionType<F C::*>
{
    using Type = F;
};

// Table: the function-table struct; Real: the saved real entries; State: the table's layer state.
template <typename Table, Table* Real, TableState* State, int Entry, auto Member,
          typename F = typename MemberFunctionType<decltype(Member)>::Type>
struct Thunk;

template <typename Table, Table* Real, TableState* State, int Entry, auto Member, typename R, typename... A>
struct Thunk<Table, Real, State, Entry, Member, R (*)(A...)>
{
    static R Call(A... args)
    {
        ++State->counts[Entry];
        if (gRecording)
            Record(*State, Entry, std::vector<GLArg>{ToArg(args)...});
        if constexpr (std::is_void<R>::value)
        {
            (Real->*Member)(args...);
            AfterCall(*State, Entry);
        }
        else
        {
            R result = (Real->*Member)(args...);
            AfterCall(*State, Entry);
            return result;
        }
    }
};

// Called by the tables' loaders and by Enable/Disable.
void InstallGLES2Thunks();
void RemoveGLES2Thunks();
void InstallGLES11Thunks();
void RemoveGLES11Thunks();
extern TableState gGLES2State;
extern TableState gGLES11State;
} // namespace GLCallLayerDetail
