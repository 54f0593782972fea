/*
 * Carries strings, arrays and exceptions between native code and the Mono runtime. Text going in
 * is checked as UTF-8 first and becomes the empty managed string when it is null or malformed;
 * text coming out is copied directly when short and ASCII, and converted by the runtime otherwise.
 * Errors are not thrown through native frames: the Throw functions build an exception, leave it
 * pending on the thread and return, so the caller has to return to managed code by itself. The
 * array helpers leave index and element size to the caller, and the right one depends on whether
 * the elements are references.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-error.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Strict UTF-8, as the runtime's conversion accepts it: no overlong forms, no surrogates, nothing above
// U+10FFFF. Checked here so that the runtime is never handed text it would refuse.
bool IsValidUTF8(const unsigned char* text, size_t length)
{
    size_t i = 0;
    while (i < length)
    {
        unsigned char c = text[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t code;
        uint32_t minimum;
        // The lead byte gives the number of bytes that follow, its own payload bits, and the
        // smallest code point that needs this length. A stray continuation byte (0x80 to 0xBF) or
        // a lead from 0xF8 up fits no form and is refused.
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        }
        else
            return false;
        // The remainder still counts the lead byte, so it must be greater than extra. E2 82 at the
        // end of the text leaves 2 with extra 2 and is refused before a byte past the end is read.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the minimum 0x80, and is refused as overlong; ED A0 80 gives
        // the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the last code point.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

MonoString* EmptyString()
{
    return mono_string_empty(mono_domain_get());
}

// The runtime keeps its error as a code and a text; this makes the exception the runtime itself
// would raise for it.
MonoException* ExceptionFromError(MonoError* error)
{
    // The text belongs to the error, so the exception has to be made before the caller cleans the
    // error up.
    const char* message = mono_error_get_message(error);
    if (message == nullptr)
        message = "";
    switch (mono_error_get_error_code(error))
    {
    case MONO_ERROR_OUT_OF_MEMORY:
        return mono_get_exception_out_of_memory();
    case MONO_ERROR_ARGUMENT_NULL:
        return mono_get_exception_argument_null(message);
    case MONO_ERROR_ARGUMENT_OUT_OF_RANGE:
        return mono_get_exception_argument_out_of_range(message);
    case MONO_ERROR_ARGUMENT:
        return mono_get_exception_argument("string", message);
    default:
        // Any other code loses its kind and keeps only its text.
        return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
    }
}

// The engine assembly, where the engine's own exception class lives: the manager's first assembly, or
// before there is a manager, the loaded assembly of that name.
MonoImage* GetScriptingEngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager != nullptr && manager->GetEngineImage() != nullptr)
        return manager->GetEngineImage();
    MonoAssemblyName* name = mono_assembly_name_new("HalvoEngine");
    if (name == nullptr)
        return nullptr;
    // Only finds an assembly that is already loaded and does not load one. The null that may
    // result is accepted by RaiseFormatted.
    MonoAssembly* assembly = mono_assembly_loaded(name);
    mono_assembly_name_free(name);
    return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}

// Declared separately to carry the attribute: 4 is the position of format, and 0 says the values
// come as a va_list, so only the format string itself can be checked.
void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* className, const char* format,
                    va_list args) __attribute__((format(printf, 4, 0)));

void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* className, const char* format,
                    va_list args)
{
    char message[kScriptExceptionMessageSize];
    // With a null format the message stays empty. A message longer than the buffer is cut and
    // still ends in a zero.
    message[0] = '\0';
    if (format != nullptr)
        vsnprintf(message, sizeof(message), format, args);

    // The runtime ends the process when asked for an exception class it cannot find, so look first
    // and fall back to the root exception class with the same message.
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, nameSpace, className) : nullptr;
    MonoException* exception;
    if (klass != nullptr)
        exception = mono_exception_from_name_msg(image, nameSpace, className, message);
    else
    {
        std::string error = std::string("Unable to find type ") + nameSpace + "." + className;
        ErrorString(error);
        // A script that catches the requested class by name will not catch this one; the logged
        // error tells which type was missing.
        exception = mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
    }
    SetPendingScriptException(exception);
}
} // namespace

// The length comes from strlen, so the text ends at its first zero byte. Use the form with a
// length when the size is already known.
MonoString* ScriptingStringNew(const char* text)
{
    if (text == nullptr)
        return EmptyString();
    if (!IsValidUTF8(reinterpret_cast<const unsigned char*>(text), strlen(text)))
        return EmptyString();
    MonoString* result = mono_string_new_wrapper(text);
    return result != nullptr ? result : EmptyString();
}

MonoString* ScriptingStringNewFromStdString(const std::string& text)
{
    return ScriptingStringNewWithLength(text.data(), text.size());
}

MonoString* ScriptingStringNewWithLength(const char* text, size_t byteCount)
{
    // The size limit is the largest signed 32-bit value. It is tested before the text is read, and
    // it keeps the cast to unsigned int from losing bits.
    if (text == nullptr || byteCount > 0x7FFFFFFF ||
        !IsValidUTF8(reinterpret_cast<const unsigned char*>(text), byteCount))
        return EmptyString();
    MonoString* result = mono_string_new_len(mono_domain_get(), text, static_cast<unsigned int>(byteCount));
    return result != nullptr ? result : EmptyString();
}

// No length is passed, so the text must end with a zero unit. The units are not checked for lone
// surrogates here.
MonoString* ScriptingStringNewFromUTF16(const uint16_t* text)
{
    if (text == nullptr)
        return EmptyString();
    MonoString* result = mono_string_from_utf16(const_cast<mono_unichar2*>(text));
    return result != nullptr ? result : EmptyString();
}

bool IsASCII16(const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

// Tests and copies in one pass, so on false the units before the first non-ASCII one are already
// written and out must be discarded. No terminator is added.
bool CopyASCII16(char* out, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint16_t unit = units[i];
        if (unit >= 128)
            return false;
        out[i] = static_cast<char>(unit);
    }
    return true;
}

// A short ASCII string is copied unit by unit; any other goes through the runtime's checked
// conversion. After a failed conversion out is empty and an exception is pending, so empty output
// alone does not prove an empty string.
void ScriptingStringToUTF8(MonoString* string, std::string& out)
{
    out.clear();
    if (string == nullptr)
        return;
    int length = mono_string_length(string);
    const uint16_t* units = mono_string_chars(string);
    // An ASCII unit becomes exactly one byte and no terminator is stored, so a string of exactly
    // the limit still fits the buffer.
    if (length <= kScriptingStringFastCopyLength)
    {
        char buffer[kScriptingStringFastCopyLength];
        if (CopyASCII16(buffer, units, length))
        {
            out.assign(buffer, static_cast<size_t>(length));
            return;
        }
    }

    // The checked conversion reports a lone surrogate instead of throwing through this frame.
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(string, &error);
    if (!mono_error_ok(&error))
    {
        // Built before the cleanup, which frees the message the exception is made from.
        MonoException* exception = ExceptionFromError(&error);
        mono_error_cleanup(&error);
        if (utf8 != nullptr)
            mono_free(utf8);
        SetPendingScriptException(exception);
        return;
    }
    if (utf8 != nullptr)
    {
        out.assign(utf8);
        mono_free(utf8);
    }
    // The runtime's text ends at the first zero unit; the string goes on, and so does the copy (as the
    // short-string copy does). The string converted, so it is valid UTF-16 and the lossless form holds.
    for (int i = 0; i < length; ++i)
    {
        if (units[i] == 0)
        {
            out = ScriptingStringToUTF8Lossy(string);
            break;
        }
    }
}

// A failed conversion shows only as an empty result with an exception pending.
std::string ScriptingStringToUTF8(MonoString* string)
{
    std::string result;
    ScriptingStringToUTF8(string, result);
    return result;
}

// Raises no exception: a surrogate without its partner becomes U+FFFD, so the result is valid
// UTF-8 whatever the string holds. Zero units are copied like any other.
std::string ScriptingStringToUTF8Lossy(MonoString* string)
{
    std::string out;
    if (string == nullptr)
        return out;
    const int length = mono_string_length(string);
    const uint16_t* units = mono_string_chars(string);
    // One byte per unit is only the least that is needed; text outside ASCII makes the string
    // grow.
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        uint32_t code = units[i];
        // The position is tested before the next unit is read, so a high surrogate at the very end
        // counts as a lone one.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // low half is then skipped, as it has been used.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            // 0xE9 becomes C3 A9: the top bits 3 go into the lead byte and the low six, 0x29, into
            // the second.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            // 0x1F600 becomes F0 9F 98 80, with three, six, six and six bits from the top down.
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

int ScriptingStringArg::Length() const
{
    return str != nullptr ? mono_string_length(str) : 0;
}

MonoArray* CreateScriptingArray(MonoClass* elementClass, uintptr_t count)
{
    if (elementClass == nullptr)
        return nullptr;
    return mono_array_new(mono_domain_get(), elementClass, count);
}

uintptr_t GetScriptingArraySize(MonoArray* array)
{
    return array != nullptr ? mono_array_length(array) : 0;
}

// The address is the start of the elements plus elementSize times index, so elementSize must be
// the array's real element size and index must be below its length. It points into the managed
// array and is good only while that array is alive.
void* GetScriptingArrayElementAddress(MonoArray* array, int elementSize, uintptr_t index)
{
    return mono_array_addr_with_size(array, elementSize, index);
}

// Only for arrays of references; in an array of values the element's bytes would be taken for a
// pointer.
MonoObject* GetScriptingArrayObjectElement(MonoArray* array, uintptr_t index)
{
    return *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), index));
}

void SetScriptingArrayObjectElement(MonoArray* array, uintptr_t index, MonoObject* value)
{
    // Stores through the collector's write barrier. A plain pointer store could leave the
    // collector unaware of the new reference.
    mono_array_setref(array, index, value);
}

void SetScriptingArrayValueElement(MonoArray* array, uintptr_t index, const void* value)
{
    // The element class, and from it the size, is read from the array itself, so value must point
    // to at least one whole unboxed element of that type.
    MonoClass* elementClass =
        mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    int size = mono_class_array_element_size(elementClass);
    void* slot = mono_array_addr_with_size(array, size, index);
    // A struct element may contain references, so it too is copied with the write barrier.
    mono_gc_wbarrier_value_copy(slot, const_cast<void*>(value), 1, elementClass);
}

// The copy is a plain memcpy without a write barrier, so the elements must not hold managed
// references, and elementSize must equal the size the runtime uses for elementClass.
MonoArray* CreateScriptingArrayFromValues(MonoClass* elementClass, const void* values, int elementSize,
                                          uintptr_t count)
{
    MonoArray* array = CreateScriptingArray(elementClass, count);
    // With count 0 values is never read and may be null.
    if (array != nullptr && count != 0)
        memcpy(mono_array_addr_with_size(array, elementSize, 0), values,
               static_cast<size_t>(elementSize) * count);
    return array;
}

// The runtime raises the exception once the native call returns to managed code; until then native
// code runs on. The false keeps an exception that is already pending, so the first of several
// errors is the one the script sees.
void SetPendingScriptException(MonoException* exception)
{
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, false);
}

void ThrowScriptNullReference()
{
    SetPendingScriptException(
        mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}

// The class is looked up in the core library alone. A class from any other assembly ends as
// System.Exception with the same message and a logged error.
void ThrowScriptException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), nameSpace, className, format, args);
    va_end(args);
}

void ThrowScriptSystemError(const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", className, format, args);
    va_end(args);
}

// What reaches the script is a System.NullReferenceException, so that is the type to catch.
void ThrowScriptNullArgument(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", "NullReferenceException", format, args);
    va_end(args);
}

// Raises IndexOutOfRangeException, which a catch of ArgumentOutOfRangeException does not cover.
void ThrowScriptOutOfRange(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", "IndexOutOfRangeException", format, args);
    va_end(args);
}

void ThrowScriptSecurityError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System.Security", "SecurityException", format, args);
    va_end(args);
}

// Before the engine assembly is loaded there is no image to search, and the script gets a
// System.Exception with this message instead.
void ThrowScriptEngineError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(GetScriptingEngineImage(), "HalvoEngine", "HalvoException", format, args);
    va_end(args);
}
