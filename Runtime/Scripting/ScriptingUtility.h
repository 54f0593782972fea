#pragma once
// Strings, arrays and exceptions across the managed border.
//
// Rules every native that scripts reach follows:
// - Managed memory is touched through the runtime's accessors only (string characters, array element
//   addresses, unboxed data, field offsets); object layouts are the runtime's business.
// - A reference stored into managed memory goes through a write barrier: the collector is precise and
//   moving, and a store it does not see can leave a dangling reference.
// - The raisers below set a pending exception and return; the native must then return a default at
//   once. The runtime throws when the internal call returns, so no managed unwinding ever passes
//   through C++ frames.
// Everything here runs on a thread attached to the runtime.

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;
typedef struct _MonoException MonoException;
typedef struct _MonoImage MonoImage;

// Strings. Engine strings are UTF-8, managed strings UTF-16. The constructors never give null: text
// the runtime cannot take (none, or not valid UTF-8) gives the empty managed string.
MonoString* ScriptingStringNew(const char* text);
MonoString* ScriptingStringNewFromStdString(const std::string& text);
MonoString* ScriptingStringNewWithLength(const char* text, size_t byteCount);
MonoString* ScriptingStringNewFromUTF16(const uint16_t* text);

// Null gives the empty string. Short ASCII strings are copied without the runtime. A string the
// runtime cannot convert (a lone surrogate) gives the empty string and leaves the runtime's
// conversion exception pending for the managed caller.
std::string ScriptingStringToUTF8(MonoString* string);
inline std::string ScriptingStringToStdString(MonoString* string)
{
    return ScriptingStringToUTF8(string);
}
// The same into a caller's string, whose storage is reused: converting short ASCII names this way
// allocates nothing.
void ScriptingStringToUTF8(MonoString* string, std::string& out);

// For engine-side reading outside an internal call (exception reports, call results): never leaves an
// exception pending; a unit that is no valid UTF-16 (a lone surrogate) becomes U+FFFD.
std::string ScriptingStringToUTF8Lossy(MonoString* string);

// Strings up to this many units that are all ASCII are copied without the runtime.
const int kScriptingStringFastCopyLength = 256;

bool IsASCII16(const uint16_t* units, int count);
// Copies units to bytes; false at the first unit of 128 or above (out then holds a prefix).
bool CopyASCII16(char* out, const uint16_t* units, int count);

// How a generated binding receives a managed string parameter.
struct ScriptingStringArg
{
    MonoString* str;

    std::string ToUTF8() const { return ScriptingStringToUTF8(str); }
    // Length in UTF-16 units; 0 for null.
    int Length() const;
    bool IsNull() const { return str == nullptr; }
};

// Arrays. Elements are reached through the runtime's element addresses; reference elements are stored
// through the array's write barrier, value elements holding references through a value copy barrier.
MonoArray* CreateScriptingArray(MonoClass* elementClass, uintptr_t count);
uintptr_t GetScriptingArraySize(MonoArray* array);
// Address of element index of elementSize bytes; index must be below the size.
void* GetScriptingArrayElementAddress(MonoArray* array, int elementSize, uintptr_t index);
MonoObject* GetScriptingArrayObjectElement(MonoArray* array, uintptr_t index);
void SetScriptingArrayObjectElement(MonoArray* array, uintptr_t index, MonoObject* value);
// Copies one value of the array's element class (which may hold references) into element index.
void SetScriptingArrayValueElement(MonoArray* array, uintptr_t index, const void* value);

template <class T> inline T* GetScriptingArrayStart(MonoArray* array)
{
    return static_cast<T*>(GetScriptingArrayElementAddress(array, sizeof(T), 0));
}

// A new array of element class filled with plain values (no references) of elementSize bytes each.
MonoArray* CreateScriptingArrayFromValues(MonoClass* elementClass, const void* values, int elementSize,
                                          uintptr_t count);

// Raisers: each leaves a managed exception pending and returns; the caller returns a default at once.
// Messages are cut at 5119 bytes.
void ThrowScriptNullReference();
void ThrowScriptException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void ThrowScriptSystemError(const char* className, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void ThrowScriptNullArgument(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowScriptOutOfRange(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowScriptSecurityError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// HalvoEngine.HalvoException from the engine assembly.
void ThrowScriptEngineError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Leaves an already made exception pending for the managed caller.
void SetPendingScriptException(MonoException* exception);

// The message buffer of the raisers.
const int kScriptExceptionMessageSize = 5120;
