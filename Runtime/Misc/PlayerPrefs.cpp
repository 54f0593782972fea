#include "Runtime/Misc/PlayerPrefs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
struct PrefValue
{
    enum Kind
    {
        kInt,
        kFloat,
        kString
    };
    Kind kind;
    int intValue;
    float floatValue;
    std::string stringValue;
};

typedef std::map<std::string, PrefValue> PrefMap;

PrefMap& Prefs()
{
    // Created on first use and never destroyed, so no static destruction order can leave it dangling.
    static PrefMap* prefs = HALVO_NEW(PrefMap, kMemPermanent)();
    return *prefs;
}

const PrefValue* Find(const std::string& key)
{
    PrefMap::const_iterator it = Prefs().find(key);
    return it != Prefs().end() ? &it->second : nullptr;
}

void Store(const std::string& key, PrefValue::Kind kind, int i, float f, const std::string& s)
{
    PrefValue& value = Prefs()[key];
    value.kind = kind;
    value.intValue = i;
    value.floatValue = f;
    value.stringValue = s;
}

bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // The whole string must be the number: "12abc" and " " are not numbers.
    if (end != begin + text.size() || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L)
        return false;
    out = static_cast<int>(value);
    return true;
}
} // namespace

void PlayerPrefs::SetInt(const std::string& key, int value)
{
    Store(key, PrefValue::kInt, value, 0.0f, std::string());
}

void PlayerPrefs::SetFloat(const std::string& key, float value)
{
    Store(key, PrefValue::kFloat, 0, value, std::string());
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Store(key, PrefValue::kString, 0, 0.0f, value);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const PrefValue* value = Find(key);
    if (value == nullptr)
        return defaultValue;
    switch (value->kind)
    {
    case PrefValue::kInt:
        return value->intValue;
    case PrefValue::kFloat:
    {
        // A float outside the int range (or NaN) has no integer value: converting it is undefined.
        const float f = value->floatValue;
        if (!std::isfinite(f) || f < -2147483648.0f || f >= 2147483648.0f)
            return defaultValue;
        return static_cast<int>(f);
    }
    case PrefValue::kString:
    {
        int parsed = 0;
        return ParseInt(value->stringValue, parsed) ? parsed : defaultValue;
    }
    }
    return defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    const PrefValue* value = Find(key);
    if (value == nullptr || value->kind == PrefValue::kString)
        return defaultValue;
    return value->kind == PrefValue::kInt ? static_cast<float>(value->intValue) : value->floatValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const PrefValue* value = Find(key);
    if (value == nullptr || value->kind != PrefValue::kString)
        return defaultValue;
    return value->stringValue;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Prefs().erase(key);
}

void PlayerPrefs::DeleteAll()
{
    Prefs().clear();
}

void PlayerPrefs::Sync()
{
    TraceServiceCall("PlayerPrefs::Sync");
}

int PlayerPrefsGetInt(const std::string& key, int defaultValue)
{
    return PlayerPrefs::GetInt(key, defaultValue);
}
