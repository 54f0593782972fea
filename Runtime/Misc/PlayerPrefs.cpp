/*
 * Keeps the preferences in one sorted in-memory map and moves it to and from a small binary file.
 * Setters go through Put and getters through Find, and both normalize the key first, so the map
 * holds no key with an at sign. SetStoreFile names the file and loads it through Parse, which
 * hands the entries to a Loader; Sync serializes the map with AppendHeader and AppendEntry and
 * replaces the file. The dirty flag joins the two halves: changes raise it, loading or a
 * successful write lowers it. Values set before SetStoreFile are discarded by it.
 */
#include "Runtime/Misc/PlayerPrefs.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char* const kPlayerPrefsFile = "Runtime/Misc/PlayerPrefs";
// Written and compared by sizeof, since the array has no terminating zero.
const char kMagic[4] = {'H', 'P', 'R', 'F'};
// Kind byte and two 32-bit lengths or values at the least.
const size_t kHeaderSize = 12;
// The smallest entry is a boolean under an empty key: 1 kind byte, 4 bytes of key length and 1
// value byte make 6. Parse divides by this to bound the entry count.
const size_t kSmallestEntry = 6;
// A preferences file is small; anything larger is not one of ours.
const size_t kMaxFileSize = 64u * 1024u * 1024u;

// One stored value, where kind tells which other field counts. The setters leave the unused fields
// zero or empty, and a boolean shares intValue as 0 or 1.
struct PrefValue
{
    int kind;
    int intValue;
    float floatValue;
    std::string text;
};

// Sorted by key, so equal contents are written in the same order and give the same bytes.
typedef std::map<std::string, PrefValue> PrefMap;

struct Store
{
    PrefMap values;
    // Empty means nothing is saved: no path was given, or an unreadable file could not be moved
    // away.
    std::string file;
    bool dirty = false;
};

Store& GetStore()
{
    // Created on first use and never destroyed, so no static destruction order can leave it dangling.
    static Store* store = HALVO_NEW(Store, kMemPermanent)();
    return *store;
}

// Works byte by byte: in UTF-8 the bytes of longer characters are all 0x80 or above, so a byte
// equal to '@' is a real at sign. "a@b" becomes "a_b".
std::string NormalizeKey(const std::string& key)
{
    std::string normalized = key;
    for (char& c : normalized)
        if (c == '@')
            c = '_';
    return normalized;
}

// Decodes each character and checks its value. For the bytes C3 A9 the lead gives length 2 and
// code 3, and the second byte makes (3 << 6) | 0x29 = 0xE9, which reaches the two-byte minimum of
// 0x80. An empty text is valid.
bool IsValidUTF8(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const unsigned c = *p;
        size_t length;
        uint32_t code;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        if ((c & 0xE0) == 0xC0)
        {
            length = 2;
            code = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            length = 3;
            code = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            length = 4;
            code = c & 0x07;
        }
        else
            return false;
        // Tested before the continuation bytes are read, so a character cut off at the end is
        // refused without reading past the text.
        if (static_cast<size_t>(end - p) < length)
            return false;
        for (size_t i = 1; i < length; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length, so slots 0 and 1 are fillers. C0 80 decodes to 0, below
        // the 0x80 two bytes must reach, and is refused.
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

// The result points into the map and holds until that entry is erased or the map is cleared or
// reloaded; adding other keys does not move it. Null means absent.
const PrefValue* Find(const std::string& key)
{
    const PrefMap& values = GetStore().values;
    PrefMap::const_iterator it = values.find(NormalizeKey(key));
    return it != values.end() ? &it->second : nullptr;
}

bool Put(const std::string& key, int kind, int i, float f, const std::string& text)
{
    // Checked before the map is touched, so a refused call leaves an older value under the key in
    // place. Parse rejects a file with any text that is not UTF-8, so one such entry would cost
    // all the others at the next load.
    if (!IsValidUTF8(key) || !IsValidUTF8(text))
    {
        LogMessage("PlayerPrefs keys and texts must be UTF-8: the value was not stored.", 0, kPlayerPrefsFile,
                   __LINE__, kLogModeError);
        return true;
    }
    Store& store = GetStore();
    PrefValue& value = store.values[NormalizeKey(key)];
    // All four fields are assigned, so nothing survives from an entry that had another kind.
    value.kind = kind;
    value.intValue = i;
    value.floatValue = f;
    value.text = text;
    store.dirty = true;
    return true;
}

// Shifts out the lowest byte first, which gives the same file on any host byte order: 258 becomes
// 02 01 00 00.
void AppendU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended over the
// higher ones. The caller must have checked that four bytes remain.
uint32_t ReadU32(const char* p)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

class Loader : public PlayerPrefsFile::Visitor
{
public:
    explicit Loader(PrefMap& values) : m_Values(values) {}
    // Answering false makes Parse fail the whole file. A stored "a@b" could never be found again,
    // because Find would look for "a_b".
    bool Entry(int kind, const std::string& key, const std::string& text, float f, int i) override
    {
        // The writer stores every key once, with its at signs already replaced.
        if (key.find('@') != std::string::npos || m_Values.count(key) != 0)
            return false;
        PrefValue& value = m_Values[key];
        value.kind = kind;
        value.intValue = i;
        value.floatValue = f;
        value.text = text;
        return true;
    }

private:
    PrefMap& m_Values;
};

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// Appends to data, which the caller passes in empty. The missing flag is kept apart from error so
// that a first run without a file is not treated as damage.
bool ReadWholeFile(const std::string& path, std::string& data, std::string& error, bool& missing)
{
    // Only a regular file, opened without blocking: a pipe or a device at the path must not hold start-up.
    FILE* file = OpenRegularFile(path, kReadPermission, error, missing);
    if (file == nullptr)
        return false;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        // Tested before appending, so data stays within the limit even if the file grows while it
        // is read.
        if (data.size() + got > kMaxFileSize)
        {
            std::fclose(file);
            error = "larger than any preferences file";
            return false;
        }
        data.append(buffer, got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
    // before the stream is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "read error";
        return false;
    }
    return true;
}

// Clearing comes first, so every outcome but a full parse leaves an empty store. When the file is
// missing its path is kept, and the first Sync after a change creates it.
void LoadStoreFile(Store& store)
{
    store.values.clear();
    store.dirty = false;
    if (store.file.empty())
        return;
    std::string data, error;
    bool missing = false;
    if (ReadWholeFile(store.file, data, error, missing))
    {
        // Parse hands over entries before it has seen the rest of the file, so they collect in a
        // separate map that is swapped in only once everything was accepted.
        PrefMap loaded;
        Loader loader(loaded);
        error = PlayerPrefsFile::Parse(data.data(), data.size(), loader);
        if (error.empty())
        {
            store.values.swap(loaded);
            return;
        }
    }
    else if (missing)
        return;
    // Kept for whoever wants to look: the next Sync writes a fresh file in its place.
    const std::string aside = store.file + ".damaged";
    // rename replaces an earlier ".damaged" file, so only the latest one is kept.
    const bool moved = std::rename(store.file.c_str(), aside.c_str()) == 0;
    std::string message =
        "The player preferences file '" + store.file + "' could not be read (" + error + ")";
    message += moved ? "; it was moved to '" + aside + "' and the preferences start empty."
                     : "; the preferences start empty.";
    LogMessageString(message, 0, kPlayerPrefsFile, __LINE__, kLogModeError);
    // A file that could not be moved must not be overwritten silently by the next Sync.
    if (!moved)
        store.file.clear();
}

// write may take fewer bytes than asked, so the loop goes on from done. An interrupted call is
// repeated; any other error returns with errno still set for the caller.
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
        if (wrote < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The temporary file beside the store's file, flushed to storage, then renamed over it.
bool WriteStoreFile(const Store& store, std::string& error)
{
    std::string data;
    PlayerPrefsFile::AppendHeader(data, static_cast<unsigned>(store.values.size()));
    for (const PrefMap::value_type& entry : store.values)
        PlayerPrefsFile::AppendEntry(data, entry.second.kind, entry.first, entry.second.text,
                                     entry.second.floatValue, entry.second.intValue);

    const std::string folder = DeleteLastPathNameComponent(store.file);
    if (!folder.empty() && !CreateDirectoryRecursive(folder))
    {
        error = "its folder could not be made";
        return false;
    }
    // Sharing the target's folder keeps both names on one file system, which rename needs to
    // replace the file in one step.
    const std::string temporary = store.file + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = ErrnoText(errno);
        return false;
    }
    // The flush has to succeed before the rename, or a crash could leave the final name on data
    // that never reached storage.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // close and unlink may change errno, so the code of the first failure is saved for the
    // message.
    int savedErrno = errno;
    // The descriptor is closed on failure too. An error from close fails the save, since it can
    // report a late write error.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        savedErrno = errno;
    }
    if (ok && std::rename(temporary.c_str(), store.file.c_str()) != 0)
    {
        ok = false;
        savedErrno = errno;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        error = ErrnoText(savedErrno);
    }
    return ok;
}
} // namespace

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    return Put(key, PlayerPrefsFile::kString, 0, 0.0f, value);
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    return Put(key, PlayerPrefsFile::kFloat, 0, value, std::string());
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    return Put(key, PlayerPrefsFile::kInt, value, 0.0f, std::string());
}

bool PlayerPrefs::SetBool(const std::string& key, bool value)
{
    return Put(key, PlayerPrefsFile::kBool, value ? 1 : 0, 0.0f, std::string());
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const PrefValue* value = Find(key);
    return value != nullptr && value->kind == PlayerPrefsFile::kString ? value->text : defaultValue;
}

// Floats are not converted: after SetFloat("x", 2.0f), GetInt("x", 7) answers 7.
int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const PrefValue* value = Find(key);
    if (value == nullptr || (value->kind != PlayerPrefsFile::kInt && value->kind != PlayerPrefsFile::kBool))
        return defaultValue;
    return value->intValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    const PrefValue* value = Find(key);
    return value != nullptr && value->kind == PlayerPrefsFile::kFloat ? value->floatValue : defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return Find(key) != nullptr;
}

// Only a real removal raises dirty, so deleting an absent key causes no write.
void PlayerPrefs::DeleteKey(const std::string& key)
{
    Store& store = GetStore();
    if (store.values.erase(NormalizeKey(key)) != 0)
        store.dirty = true;
}

// The file keeps its entries until Sync, which then writes a header with a count of 0 and does not
// remove the file.
void PlayerPrefs::DeleteAll()
{
    Store& store = GetStore();
    if (!store.values.empty())
        store.dirty = true;
    store.values.clear();
}

void PlayerPrefs::Sync()
{
    // Traced ahead of the early return, so calls with nothing to write are traced as well.
    TraceServiceCall("PlayerPrefs::Sync");
    Store& store = GetStore();
    if (store.file.empty() || !store.dirty)
        return;
    std::string error;
    if (WriteStoreFile(store, error))
    {
        store.dirty = false;
        return;
    }
    LogMessageString("The player preferences could not be saved to '" + store.file + "' (" + error + ").", 0,
                     kPlayerPrefsFile, __LINE__, kLogModeError);
}

// The path is set first because LoadStoreFile takes it from the store and may empty it again.
// Changes not yet written to the former file are lost unless Sync runs before this.
void PlayerPrefs::SetStoreFile(const std::string& path)
{
    Store& store = GetStore();
    store.file = path;
    LoadStoreFile(store);
}

const std::string& PlayerPrefs::GetStoreFile()
{
    return GetStore().file;
}

// Only builds the path and leaves the store alone; WriteStoreFile makes the folder when it saves.
std::string PlayerPrefs::GetDefaultStoreFile()
{
    const std::string library = GetLibraryDirectory();
    if (library.empty())
        return std::string();
    return AppendPathName(AppendPathName(library, "Preferences"), "HalvoPlayerPrefs.prefs");
}

int PlayerPrefsGetInt(const std::string& key, int defaultValue)
{
    return PlayerPrefs::GetInt(key, defaultValue);
}

namespace PlayerPrefsFile
{
// Writes the 12 bytes of kHeaderSize: magic, version and count at 4 each. Exactly count entries
// must follow, or Parse refuses the data.
void AppendHeader(std::string& out, unsigned count, unsigned version)
{
    out.append(kMagic, sizeof(kMagic));
    AppendU32(out, version);
    AppendU32(out, count);
}

// The integer 5 under "a" becomes 03, 01 00 00 00, 61, 05 00 00 00, which is 10 bytes.
void AppendEntry(std::string& out, int kind, const std::string& key, const std::string& text, float f, int i)
{
    out.push_back(static_cast<char>(kind));
    AppendU32(out, static_cast<uint32_t>(key.size()));
    out += key;
    switch (kind)
    {
    case kString:
        AppendU32(out, static_cast<uint32_t>(text.size()));
        out += text;
        break;
    case kFloat:
    {
        uint32_t bits;
        // Copies the bit pattern, so the float comes back exactly.
        std::memcpy(&bits, &f, sizeof(bits));
        AppendU32(out, bits);
        break;
    }
    case kInt:
        AppendU32(out, static_cast<uint32_t>(i));
        break;
    default:
        // Reduced to 0 or 1 because Parse refuses any other byte here.
        out.push_back(static_cast<char>(i != 0 ? 1 : 0));
        break;
    }
}

// Walks the data with at, which never passes size. Lengths are compared with the remainder size -
// at instead of being added to at, so a huge length cannot wrap around. The visitor may already
// hold earlier entries when an error is returned.
std::string Parse(const char* data, size_t size, Visitor& visitor)
{
    if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
        return "not a preferences file";
    if (ReadU32(data + 4) != kVersion)
        return "unknown version";
    const uint32_t count = ReadU32(data + 8);
    size_t at = kHeaderSize;
    // Refuses an impossible count before the loop: of 30 bytes, 18 follow the header, and 18 / 6
    // allows at most 3 entries.
    if (count > (size - at) / kSmallestEntry)
        return "more entries than the file holds";
    for (uint32_t n = 0; n < count; ++n)
    {
        if (size - at < 5)
            return "truncated";
        const int kind = static_cast<unsigned char>(data[at]);
        const uint32_t keyLength = ReadU32(data + at + 1);
        at += 5;
        if (keyLength > size - at)
            return "truncated";
        const std::string key(data + at, keyLength);
        at += keyLength;
        if (!IsValidUTF8(key))
            return "a key is not UTF-8";
        std::string text;
        float f = 0.0f;
        int i = 0;
        switch (kind)
        {
        case kString:
        {
            if (size - at < 4)
                return "truncated";
            const uint32_t length = ReadU32(data + at);
            at += 4;
            if (length > size - at)
                return "truncated";
            text.assign(data + at, length);
            at += length;
            if (!IsValidUTF8(text))
                return "a text is not UTF-8";
            break;
        }
        case kFloat:
        case kInt:
        {
            if (size - at < 4)
                return "truncated";
            const uint32_t bits = ReadU32(data + at);
            at += 4;
            if (kind == kFloat)
                std::memcpy(&f, &bits, sizeof(f));
            else
                i = static_cast<int>(bits);
            break;
        }
        case kBool:
        {
            if (size - at < 1)
                return "truncated";
            const unsigned char b = static_cast<unsigned char>(data[at]);
            at += 1;
            if (b > 1)
                return "a boolean is neither 0 nor 1";
            i = b;
            break;
        }
        default:
            return "an entry of an unknown kind";
        }
        if (!visitor.Entry(kind, key, text, f, i))
            return "a key is stored twice or keeps an at sign";
    }
    if (at != size)
        return "bytes after the last entry";
    return std::string();
}
} // namespace PlayerPrefsFile
