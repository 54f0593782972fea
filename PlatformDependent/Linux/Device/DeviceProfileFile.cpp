/*
 * Turns JSON text into a DeviceProfile or refuses it as a whole. LoadDeviceProfileFile fetches the
 * text and hands it to ParseDeviceProfile, which builds the JSON tree under a callback that checks
 * nesting and repeated keys, and then lets ReadProfile walk the top-level fields. The Read helpers
 * and ReadProfile report trouble by throwing through Fail; ParseDeviceProfile catches that and the
 * library's own exceptions, logs the reason and returns false. The caller's profile is reset first
 * and assigned only after every check has passed, so a failure cannot leave it half filled.
 */
#include "PlatformDependent/Linux/Device/DeviceProfileFile.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using nlohmann::json;

namespace
{
// 1 << 20 is 1048576 bytes. The limit is applied when the file is read and again in
// ParseDeviceProfile, which can also be called directly with text.
const size_t kMaxFileBytes = 1 << 20;
const size_t kMaxStringBytes = 256;
const size_t kMaxLanguages = 64;
// Compared with the depth the JSON callback receives, which is 0 for the root object. The deepest
// values ReadProfile accepts, such as "width" inside "screenBounds", are at depth 2.
const int kMaxDepth = 4;
const double kMaxPoints = 8192.0;
const int kMaxScreenPixels = ScreenManagerIPhone::kMaxScreenSize;

struct ProfileError
{
    std::string reason;
};

// Being noreturn lets a function that returns a value, such as OrientationFromName, end in a call
// to this. ProfileError does not derive from a standard exception, so it needs its own catch
// clause in ParseDeviceProfile.
[[noreturn]] void Fail(const std::string& reason)
{
    throw ProfileError{reason};
}

std::string ReadString(const json& value, const char* field)
{
    if (!value.is_string())
        Fail(FormatString("\"%s\" is not a string", field));
    // get_ref throws the library's own type error for any other kind of value, so the check above
    // must come first to give a message that names the field.
    const std::string& text = value.get_ref<const std::string&>();
    // The limit counts bytes of UTF-8, not characters: 256 bytes pass, 257 do not.
    if (text.empty() || text.size() > kMaxStringBytes)
        Fail(FormatString("\"%s\" is empty or longer than %d bytes", field, static_cast<int>(kMaxStringBytes)));
    return text;
}

bool ReadBool(const json& value, const char* field)
{
    if (!value.is_boolean())
        Fail(FormatString("\"%s\" is not true or false", field));
    return value.get<bool>();
}

double ReadNumber(const json& value, const char* field, double low, double high)
{
    // Accepts whole and fractional numbers alike, so 2 and 2.0 are the same to the caller.
    if (!value.is_number())
        Fail(FormatString("\"%s\" is not a number", field));
    const double number = value.get<double>();
    // Both ends are allowed. The condition is negated as a whole so that a NaN, for which each
    // comparison is false, would be refused too.
    if (!(number >= low && number <= high))
        Fail(FormatString("\"%s\" is outside %g to %g", field, low, high));
    return number;
}

// The results start at 1, which ReadProfile relies on when it shifts by the value less one to
// build the orientation mask.
int OrientationFromName(const std::string& name)
{
    // UIKit's landscape names are the engine's the other way round.
    if (name == "UIInterfaceOrientationPortrait")
        return 1;
    if (name == "UIInterfaceOrientationPortraitUpsideDown")
        return 2;
    if (name == "UIInterfaceOrientationLandscapeRight")
        return 3;
    if (name == "UIInterfaceOrientationLandscapeLeft")
        return 4;
    Fail(FormatString("\"%s\" is not an interface orientation", name.c_str()));
}

void ReadProfile(const json& root, DeviceProfile& profile)
{
    if (!root.is_object())
        Fail("the profile is not an object");
    // The library's object keeps its keys sorted, so with several bad fields the one logged is the
    // first in key order, not the first in the file. A field that is absent leaves the profile's
    // default untouched.
    for (auto it = root.begin(); it != root.end(); ++it)
    {
        const std::string& key = it.key();
        const json& value = it.value();
        if (key == "model")
            profile.model = ReadString(value, "model");
        else if (key == "deviceName")
            profile.deviceName = ReadString(value, "deviceName");
        else if (key == "screenBounds")
        {
            // The const operator[] used below has undefined behaviour for a missing key, so both
            // names must be confirmed here. The size test then refuses extra members.
            if (!value.is_object() || !value.contains("width") || !value.contains("height") || value.size() != 2)
                Fail("\"screenBounds\" is not {\"width\", \"height\"}");
            profile.screenWidthPoints = static_cast<float>(ReadNumber(value["width"], "width", 1.0, kMaxPoints));
            profile.screenHeightPoints = static_cast<float>(ReadNumber(value["height"], "height", 1.0, kMaxPoints));
        }
        else if (key == "scale")
            profile.scale = static_cast<float>(ReadNumber(value, "scale", 1.0, 4.0));
        else if (key == "idiom")
        {
            const std::string idiom = ReadString(value, "idiom");
            if (idiom == "phone")
                profile.idiom = kDeviceIdiomPhone;
            else if (idiom == "pad")
                profile.idiom = kDeviceIdiomPad;
            else
                Fail("\"idiom\" is neither \"phone\" nor \"pad\"");
        }
        else if (key == "systemVersion")
            profile.systemVersion = ReadString(value, "systemVersion");
        else if (key == "preferredLanguages")
        {
            // Unlike the orientation list below, an empty array is accepted; GetSystemLanguage
            // then answers kSystemLanguageUnknown.
            if (!value.is_array() || value.size() > kMaxLanguages)
                Fail(FormatString("\"preferredLanguages\" is not an array of at most %d",
                                  static_cast<int>(kMaxLanguages)));
            // Collected apart and then assigned, so the listed languages replace whatever the
            // default holds instead of being added to it.
            std::vector<std::string> languages;
            for (const json& language : value)
                languages.push_back(ReadString(language, "preferredLanguages"));
            profile.preferredLanguages = languages;
        }
        else if (key == "UISupportedInterfaceOrientations")
        {
            if (!value.is_array() || value.empty() || value.size() > 4)
                Fail("\"UISupportedInterfaceOrientations\" is not an array of one to four names");
            int mask = 0;
            // Orientation n sets bit n - 1. Portrait (1) gives 1 and
            // UIInterfaceOrientationLandscapeRight (3) gives 4, so the two together make 5; all
            // four make 15. A repeated name sets the same bit again and changes nothing.
            for (const json& name : value)
                mask |= 1 << (OrientationFromName(ReadString(name, "UISupportedInterfaceOrientations")) - 1);
            profile.supportedOrientationMask = mask;
        }
        else if (key == "UIInterfaceOrientation")
            profile.initialOrientation = OrientationFromName(ReadString(value, "UIInterfaceOrientation"));
        else if (key == "keyboardHeights")
        {
            // Same shape check as for "screenBounds": both names must be there before they are
            // indexed, and nothing else may be.
            if (!value.is_object() || !value.contains("portrait") || !value.contains("landscape") ||
                value.size() != 2)
                Fail("\"keyboardHeights\" is not {\"portrait\", \"landscape\"}");
            profile.keyboardHeightPortrait =
                static_cast<float>(ReadNumber(value["portrait"], "portrait", 1.0, kMaxPoints));
            profile.keyboardHeightLandscape =
                static_cast<float>(ReadNumber(value["landscape"], "landscape", 1.0, kMaxPoints));
        }
        else if (key == "reachability")
        {
            const std::string reachability = ReadString(value, "reachability");
            if (reachability == "wifi")
                profile.reachability = kProfileReachabilityLocalNetwork;
            else if (reachability == "carrier")
                profile.reachability = kProfileReachabilityCarrier;
            else if (reachability == "none")
                profile.reachability = kProfileReachabilityNone;
            else
                Fail("\"reachability\" is not \"wifi\", \"carrier\" or \"none\"");
        }
        else if (key == "npotRenderTextures")
            profile.npotRenderTextures = ReadBool(value, "npotRenderTextures");
        else if (key == "gyroscope")
            profile.gyroscope = ReadBool(value, "gyroscope");
        else
            Fail(FormatString("unknown field \"%s\"", key.c_str()));
    }
    // The drawing surface is the screen in pixels, as the graphics start-up rounds it; no surface larger
    // than the screen manager's limit can be made.
    const double widthPixels = std::round(profile.screenWidthPoints) * profile.scale;
    // Rounding comes before the scale: 320.4 points at scale 2 make 640 pixels, not 641. This runs
    // after the loop because it combines separate fields, any of which may have kept its default.
    const double heightPixels = std::round(profile.screenHeightPoints) * profile.scale;
    if (widthPixels > kMaxScreenPixels || heightPixels > kMaxScreenPixels)
        Fail(FormatString("the screen of %d x %d pixels (\"screenBounds\" times \"scale\") is larger than %d "
                          "pixels a side",
                          static_cast<int>(widthPixels), static_cast<int>(heightPixels), kMaxScreenPixels));
}
} // namespace

bool ParseDeviceProfile(const std::string& text, const std::string& name, DeviceProfile& out)
{
    // Resetting before the first check means each return of false below leaves the defaults.
    out = DeviceProfile();
    if (text.size() > kMaxFileBytes)
    {
        ErrorString(FormatString("Device profile '%s': larger than %d bytes", name.c_str(),
                                 static_cast<int>(kMaxFileBytes)));
        return false;
    }
    try
    {
        // A duplicated key would silently replace the first; deep nesting has no meaning here.
        std::vector<std::set<std::string>> keys;
        // Works as a stack with one set of names for each open object: a start pushes a set, an
        // end pops it, and a key goes into the innermost. The same name may therefore appear in
        // two different objects, but a second "scale" in the root fails to insert and is refused.
        // Arrays push nothing.
        json::parser_callback_t check = [&keys](int depth, json::parse_event_t event, json& parsed) {
            // Checked while the text is being parsed, so parsing stops at the first event that
            // lies too deep.
            if (depth > kMaxDepth)
                Fail("nested too deeply");
            if (event == json::parse_event_t::object_start)
                keys.emplace_back();
            else if (event == json::parse_event_t::object_end && !keys.empty())
                keys.pop_back();
            else if (event == json::parse_event_t::key && !keys.empty() &&
                     !keys.back().insert(parsed.get<std::string>()).second)
                Fail(FormatString("the field \"%s\" appears twice", parsed.get<std::string>().c_str()));
            // True keeps the parsed element in the tree; false would make the library drop it
            // silently.
            return true;
        };
        // Malformed text, including anything left over after the root value, throws a
        // json::exception. A ProfileError thrown inside the callback passes through parse to the
        // same set of handlers.
        const json root = json::parse(text, check);
        // Filled apart from the caller's object, because ReadProfile may throw after it has
        // already stored some fields.
        DeviceProfile profile;
        ReadProfile(root, profile);
        out = profile;
        return true;
    }
    catch (const ProfileError& error)
    {
        ErrorString(FormatString("Device profile '%s': %s", name.c_str(), error.reason.c_str()));
    }
    catch (const json::exception& error)
    {
        ErrorString(FormatString("Device profile '%s': %s", name.c_str(), error.what()));
    }
    // Reached only from the handlers, with the profile still at its defaults.
    return false;
}

bool LoadDeviceProfileFile(const std::string& path, DeviceProfile& out)
{
    // ParseDeviceProfile resets this as well, but a failed read returns before getting there.
    out = DeviceProfile();
    // Only a regular file, opened without blocking: a pipe at the path must not hold start-up.
    std::string text;
    std::string refusal;
    if (!ReadRegularFileText(path, kMaxFileBytes, text, refusal))
    {
        ErrorString(FormatString("Device profile '%s' cannot be read (%s)", path.c_str(), refusal.c_str()));
        return false;
    }
    // The path doubles as the name that parse errors are logged under.
    return ParseDeviceProfile(text, path, out);
}
