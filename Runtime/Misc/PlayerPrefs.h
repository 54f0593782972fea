#pragma once
// The player preferences: named strings, floats, integers and booleans that scripts keep between runs, kept
// in one file of their own (the platform's user defaults). Keys are stored with every "@" read as "_", so
// two keys that differ only there name one entry. The file is read when the store is given it
// (SetStoreFile, at start-up) and written whole by Sync: to a temporary file beside it, flushed, then
// renamed over it, so a crash leaves the old file or the new one. A damaged file is logged and set aside
// (renamed with ".damaged") and the store starts empty; a failed write is logged and retried by the next
// Sync.
//
// Each getter answers only the kinds it names and the default for anything else; nothing is logged for a
// missing key or another kind.
//
// Threading: main thread only, no lock.

#include <cstddef>
#include <string>

class PlayerPrefs
{
public:
    // Each setter replaces whatever the key held, whatever its kind, and answers true. A key or text that
    // is not UTF-8 is refused with a logged error (the file holds UTF-8 only).
    static bool SetString(const std::string& key, const std::string& value);
    static bool SetFloat(const std::string& key, float value);
    // The platform's own integer and boolean entries (scripts have no writer of either).
    static bool SetInt(const std::string& key, int value);
    static bool SetBool(const std::string& key, bool value);

    // A string entry, else defaultValue.
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    // An integer entry, or a boolean one as 0 or 1; else defaultValue.
    static int GetInt(const std::string& key, int defaultValue = 0);
    // A float entry; else defaultValue.
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes pending changes to the store's file; nothing without a file or without changes.
    static void Sync();

    // Replaces the store's contents with the file's (empty when it does not exist or is damaged) and makes
    // it the file Sync writes. An empty path detaches the store: it keeps its values in memory only.
    static void SetStoreFile(const std::string& path);
    static const std::string& GetStoreFile();
    // "<Library>/Preferences/HalvoPlayerPrefs.prefs" of the platform's folders; empty without them.
    static std::string GetDefaultStoreFile();
};

// The integer preference under key, or defaultValue when it is absent or not an integer.
int PlayerPrefsGetInt(const std::string& key, int defaultValue);

// The store's file format, for the tools and tests that build files: "HPRF", version, entry count, then
// per entry its kind, key and value, little-endian. Exposed so that tests can build damaged files.
namespace PlayerPrefsFile
{
enum Kind
{
    kString = 1,
    kFloat = 2,
    kInt = 3,
    kBool = 4,
};
const unsigned kVersion = 1;
// An empty text on success, else what makes the data unreadable; the entries go to the visitor.
struct Visitor
{
    virtual ~Visitor() = default;
    virtual bool Entry(int kind, const std::string& key, const std::string& text, float f, int i) = 0;
};
std::string Parse(const char* data, size_t size, Visitor& visitor);
// One entry as the writer stores it, appended to out; the header comes from AppendHeader.
void AppendHeader(std::string& out, unsigned count, unsigned version = kVersion);
void AppendEntry(std::string& out, int kind, const std::string& key, const std::string& text, float f, int i);
} // namespace PlayerPrefsFile
