#pragma once
// The player preferences: a process-wide store of named integers, floats and strings standing in for
// the platform's user defaults. The engine reads it at start-up (the quality level of
// "HalvoGraphicsQuality"); scripts read and write it through the managed API. Nothing is written to
// storage yet: the values live for the run.
//
// Threading: main thread only, no lock.

#include <string>

class PlayerPrefs
{
public:
    // Each setter replaces whatever the key held, whatever its kind.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    // The value under the key, or defaultValue when the key is absent or holds no number of that kind.
    // An integer query accepts an integer, a finite float inside the int range (truncated toward zero)
    // and a string that is exactly a decimal integer inside the int range.
    static int GetInt(const std::string& key, int defaultValue = 0);
    // A float query accepts a float or an integer.
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // A string query accepts a string only.
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    // Writes the store to storage: there is none yet, so it only reports the call (ServiceCallTrace.h).
    static void Sync();

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
};

// The integer preference under key, or defaultValue when it is absent or not a number.
int PlayerPrefsGetInt(const std::string& key, int defaultValue);
