// HalvoEngine.WWW and HalvoEngine.HalvoLogWriter: script downloads and the class library's console output.
// The managed WWW keeps its native download in its first field; that pointer holds one reference.

#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kUtilsSource = "Runtime/ExportGenerated/iPhonePlayer-armv7/Utils";
const char* const kDisposed = "WWW class has already been disposed.";

// The download of a live managed WWW, or null with the disposed error pending.
WWW* DownloadOrThrow(MonoObject* self)
{
    WWW* download = static_cast<WWW*>(GetNativePointerField(self));
    // The throw only leaves the error pending and returns here, so the null goes back to the
    // caller. The natives below have to test for it and leave with a neutral value before they
    // touch the download.
    if (download == nullptr)
        ThrowScriptNullArgument("%s", kDisposed);
    return download;
}

// Gives the release the plain function shape QueueMainThreadRelease takes, so WWW_DestroyWWW can
// hand over its reference together with the code that drops it.
void ReleaseDownload(void* download)
{
    static_cast<WWW*>(download)->Release();
}

void WWW_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    if (self == nullptr)
    {
        ThrowScriptNullReference();
        return;
    }
    const std::string urlText = ScriptingStringArg{url}.ToUTF8();
    WWWHeaders headerMap;
    if (headers != nullptr)
    {
        // The length is unsigned, so the loop tests i + 1 < length; length - 1 would wrap on an
        // empty array. With five elements i takes 0 and 2, which gives two pairs and drops element
        // 4.
        const uintptr_t length = GetScriptingArraySize(headers);
        // Names and values alternate; a trailing name without a value is ignored.
        for (uintptr_t i = 0; i + 1 < length; i += 2)
        {
            const std::string name =
                ScriptingStringToStdString(reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(headers, i)));
            headerMap[name] = ScriptingStringToStdString(
                reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(headers, i + 1)));
        }
    }
    // Create sees three cases: no array gives a null body and length -1, an empty array gives ""
    // and length 0, and a filled array gives its first element and its size.
    const void* body = nullptr;
    int bodyLength = -1;
    if (postData != nullptr)
    {
        const uintptr_t size = GetScriptingArraySize(postData);
        // Tested before the earlier download is touched, so an oversized body leaves the object
        // with the download it had. It also keeps the cast to int below in range.
        if (size > static_cast<uintptr_t>(INT32_MAX))
        {
            ThrowScriptOutOfRange("The post data is too large.");
            return;
        }
        bodyLength = static_cast<int>(size);
        body = size != 0 ? GetScriptingArrayElementAddress(postData, 1, 0) : nullptr;
    }
    // A second InitWWW on the same object gives its earlier download back first.
    if (WWW* earlier = static_cast<WWW*>(GetNativePointerField(self)))
    {
        // Emptied before the release, so the field does not point at a download whose reference
        // has been given back.
        SetNativePointerField(self, nullptr);
        earlier->Release();
    }
    WWW* download = WWW::Create(urlText.c_str(), body != nullptr ? body : (postData != nullptr ? "" : nullptr),
                                bodyLength, headerMap, false, 0, 0);
    SetNativePointerField(self, download);
    // This is the reference the field holds, given back by WWW_DestroyWWW or by the next InitWWW.
    // When Create yields null the field stays null, and later property reads raise the disposed
    // error.
    if (download != nullptr)
        download->Retain();
}

void WWW_DestroyWWW(MonoObject* self, ScriptingBool cancel)
{
    // Read directly instead of through DownloadOrThrow, so destroying twice, or destroying an
    // object that never got a download, raises nothing.
    WWW* download = static_cast<WWW*>(GetNativePointerField(self));
    if (download == nullptr)
        return;
    // From here the function owns the field's reference and must pass it on exactly once, either
    // to the queue or to the Release at the end.
    SetNativePointerField(self, nullptr);
    // The finaliser runs this on the runtime's thread: the download goes on the main thread.
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        QueueMainThreadRelease(&ReleaseDownload, download);
        return;
    }
    // Cancelling has to precede the release, which may drop the last reference.
    if (cancel)
        download->Cancel();
    download->Release();
}

ScriptingBool WWW_get_isDone(MonoObject* self)
{
    WWW* download = DownloadOrThrow(self);
    return download != nullptr ? BoolToScriptingBool(download->IsDone()) : 0;
}

MonoString* WWW_get_error(MonoObject* self)
{
    WWW* download = DownloadOrThrow(self);
    if (download == nullptr)
        return nullptr;
    const char* error = download->GetError();
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

int WWW_get_size(MonoObject* self)
{
    WWW* download = DownloadOrThrow(self);
    if (download == nullptr || !download->IsDownloadFinished())
        return 0;
    // The managed property is a 32-bit int, so a larger size is clamped: 3000000000 bytes are
    // reported as 2147483647.
    const size_t size = download->GetSize();
    return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(size);
}

MonoArray* WWW_get_bytes(MonoObject* self)
{
    WWW* download = DownloadOrThrow(self);
    if (download == nullptr)
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* byteClass = manager != nullptr ? manager->GetCommonClasses().byte : nullptr;
    if (byteClass == nullptr)
        byteClass = mono_get_byte_class();
    // Pointer and size are chosen together. An unfinished download, or one without data, yields
    // null and 0, so a partial body is not handed to scripts.
    const uint8_t* data = download->IsDownloadFinished() ? download->GetData() : nullptr;
    const size_t size = data != nullptr ? download->GetSize() : 0;
    return CreateScriptingArrayFromValues(byteClass, data, 1, size);
}

MonoString* WWW_get_responseHeadersString(MonoObject* self)
{
    WWW* download = DownloadOrThrow(self);
    if (download == nullptr)
        return nullptr;
    return ScriptingStringNewFromStdString(download->GetResponseHeaders());
}

void WWW_LoadImageIntoTexture(MonoObject* self, ScriptingObjectWrapper* texture)
{
    WWW* download = DownloadOrThrow(self);
    // Before the download has finished this returns quietly, with the texture unchanged and its
    // wrapper not yet checked.
    if (download == nullptr || !download->IsDownloadFinished())
        return;
    Texture2D* target = WrapperToObjectOrThrow<Texture2D>(texture);
    if (target == nullptr)
        return;
    // Taken before LoadImage, so the choice follows the format the texture had on entry: one of
    // the three DXT formats asks for a compressed result.
    const int format = target->GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    bool decoded = false;
    target->LoadImage(download->GetData(), download->GetSize(), compress, false, &decoded);
    if (!decoded)
    {
        LogMessageString(std::string("LoadImageIntoTexture: the data of ") + download->GetUrl() +
                             " is no JPEG or PNG image; the texture shows the error image.",
                         0, kUtilsSource, __LINE__, kLogModeWarning);
    }
}

void HalvoLogWriter_WriteStringToHalvoLog(MonoString* text)
{
    if (text == nullptr)
        return;
    const std::string utf8 = ScriptingStringArg{text}.ToUTF8();
    // Passed through %s so that percent signs in a script's text are printed, not read as format
    // directives.
    ConsolePrintf("%s", utf8.c_str());
}

// The cast to const void* hides the signatures from the compiler, so a changed parameter list here
// must be matched by hand in the managed declaration.
const InternalCallEntry kWWWInternalCalls[] = {
    {"HalvoEngine.WWW::InitWWW", reinterpret_cast<const void*>(&WWW_InitWWW)},
    {"HalvoEngine.WWW::DestroyWWW", reinterpret_cast<const void*>(&WWW_DestroyWWW)},
    {"HalvoEngine.WWW::get_isDone", reinterpret_cast<const void*>(&WWW_get_isDone)},
    {"HalvoEngine.WWW::get_error", reinterpret_cast<const void*>(&WWW_get_error)},
    {"HalvoEngine.WWW::get_size", reinterpret_cast<const void*>(&WWW_get_size)},
    {"HalvoEngine.WWW::get_bytes", reinterpret_cast<const void*>(&WWW_get_bytes)},
    {"HalvoEngine.WWW::get_responseHeadersString", reinterpret_cast<const void*>(&WWW_get_responseHeadersString)},
    {"HalvoEngine.WWW::LoadImageIntoTexture", reinterpret_cast<const void*>(&WWW_LoadImageIntoTexture)},
    {"HalvoEngine.HalvoLogWriter::WriteStringToHalvoLog",
     reinterpret_cast<const void*>(&HalvoLogWriter_WriteStringToHalvoLog)},
};
} // namespace

InternalCallGroup GetWWWInternalCalls()
{
    return {kWWWInternalCalls, sizeof(kWWWInternalCalls) / sizeof(kWWWInternalCalls[0])};
}
