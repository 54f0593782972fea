// HalvoEngine.Animator::StringToHash: the CRC-32 of a name, as the animator's records store names. A
// pure-ASCII name is hashed straight from its UTF-16 units, with no conversion and no allocation.

#include <cstring>
#include <string>

#include <mono/metadata/object.h>
#include <zlib.h>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
int32_t Animator_StringToHash(MonoString* name)
{
    if (name == nullptr)
        return 0;
    const mono_unichar2* units = mono_string_chars(name);
    const int32_t length = mono_string_length(name);
    bool ascii = true;
    for (int32_t i = 0; i < length && ascii; ++i)
        ascii = units[i] < 128;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (ascii)
    {
        Bytef chunk[256];
        for (int32_t done = 0; done < length;)
        {
            const int32_t n = length - done < 256 ? length - done : 256;
            for (int32_t i = 0; i < n; ++i)
                chunk[i] = static_cast<Bytef>(units[done + i]);
            crc = crc32(crc, chunk, static_cast<uInt>(n));
            done += n;
        }
    }
    else
    {
        const std::string bytes = ScriptingStringToUTF8(name);
        // Up to the first zero byte, as a C string would end.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.c_str()),
                    static_cast<uInt>(std::strlen(bytes.c_str())));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

const InternalCallEntry kAnimatorInternalCalls[] = {
    {"HalvoEngine.Animator::StringToHash", reinterpret_cast<const void*>(&Animator_StringToHash)},
};
} // namespace

InternalCallGroup GetAnimatorInternalCalls()
{
    return {kAnimatorInternalCalls, sizeof(kAnimatorInternalCalls) / sizeof(kAnimatorInternalCalls[0])};
}
