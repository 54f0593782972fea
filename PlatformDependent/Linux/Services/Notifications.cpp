/*
 * Keeps notification data for the process and translates between value trees, notification records
 * and calendar numbers. A remote payload is converted into a record before it is stored, while a
 * local notification is kept as the tree it arrived as. Conversion works by lookups that answer
 * null for a missing key or a value that is not a dictionary, and by coercions that fall back to
 * what the record already holds. The calendar lookups find nothing until the tables have been
 * built, and the stores and tables are plain statics without a lock.
 */
#include "PlatformDependent/Linux/Services/Notifications.h"

#include <cstdlib>
#include <map>

#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
struct Stores
{
    // Each record is allocated on its own, so its address stays the same when the vector grows;
    // clearing the stores frees it.
    std::vector<std::unique_ptr<RemoteNotification>> remote;
    std::vector<std::unique_ptr<LocalNotification>> local;
    std::unique_ptr<std::vector<uint8_t>> deviceToken;
    std::string registrationError;
};

Stores& GetStores()
{
    static Stores stores;
    return stores;
}

// The position in this array is the calendar number, so the order must not change. The first
// seven, up to the Japanese calendar at 6, are the ones entered for systems before 4.0; a new
// entry also needs the count below raised.
const char* const kCalendarIdentifiers[] = {
    "NSGregorianCalendar",     "NSBuddhistCalendar", "NSChineseCalendar", "NSHebrewCalendar",
    "NSIslamicCalendar",       "NSIslamicCivilCalendar", "NSJapaneseCalendar", "NSRepublicOfChinaCalendar",
    "NSPersianCalendar",       "NSIndianCalendar",   "NSISO8601Calendar",
};
const int kCalendarCount = 11;
const int kCalendarsBefore4 = 7;

struct CalendarTables
{
    std::map<int, const char*> identifierForNumber;
    std::map<std::string, int> numberForIdentifier;
};

CalendarTables& GetCalendarTables()
{
    static CalendarTables tables;
    return tables;
}

// The boolean value a number or a text answers; other types give the fallback.
bool BoolValue(const NotificationValue& value, bool fallback)
{
    switch (value.type)
    {
    case NotificationValue::kBool:
        return value.boolValue;
    case NotificationValue::kInteger:
        return value.integer != 0;
    case NotificationValue::kReal:
        return value.real != 0.0;
    case NotificationValue::kString:
    {
        // A text is true when it starts (after spaces) with Y, y, T, t or a non-zero digit.
        size_t i = value.string.find_first_not_of(" \t\n");
        if (i == std::string::npos)
            return false;
        const char c = value.string[i];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
            return true;
        if (c == '+' || c == '-')
            ++i;
        // Leading zeros are skipped after an optional sign, and the first other character decides.
        // "-012" stops at 1 and is true; "0.5" stops at the point and "no" at the n, so both are
        // false, as is "000", where nothing is left.
        i = value.string.find_first_not_of('0', i);
        return i != std::string::npos && value.string[i] >= '1' && value.string[i] <= '9';
    }
    default:
        return fallback;
    }
}

// The 32-bit integer value of a number or a text; other types give the fallback.
int32_t IntegerValue(const NotificationValue& value, int32_t fallback)
{
    switch (value.type)
    {
    case NotificationValue::kBool:
        return value.boolValue ? 1 : 0;
    case NotificationValue::kInteger:
        return static_cast<int32_t>(value.integer);
    case NotificationValue::kReal:
        // Out-of-range reals saturate instead of being undefined.
        if (!(value.real == value.real))
            return 0;
        // NaN has already been answered with 0, because it would fail both comparisons and reach
        // the cast, which is undefined for it. What does reach the cast is in range and loses its
        // fraction toward zero: -2.7 gives -2, while 3e9 stops here.
        if (value.real >= 2147483647.0)
            return INT32_MAX;
        if (value.real <= -2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(value.real);
    case NotificationValue::kString:
    {
        // Parsing stops at the first character that is not part of the number, so "12abc" gives 12
        // and a text without digits gives 0. Values too large even for 64 bits come back as the
        // 64-bit limit, which the checks below then clamp.
        const long long parsed = std::strtoll(value.string.c_str(), nullptr, 10);
        if (parsed > INT32_MAX)
            return INT32_MAX;
        if (parsed < INT32_MIN)
            return INT32_MIN;
        return static_cast<int32_t>(parsed);
    }
    default:
        return fallback;
    }
}
} // namespace

NotificationValue NotificationValue::Bool(bool value)
{
    NotificationValue result;
    result.type = kBool;
    result.boolValue = value;
    return result;
}

NotificationValue NotificationValue::Integer(int64_t value)
{
    NotificationValue result;
    result.type = kInteger;
    result.integer = value;
    return result;
}

NotificationValue NotificationValue::Real(double value)
{
    NotificationValue result;
    result.type = kReal;
    result.real = value;
    return result;
}

NotificationValue NotificationValue::String(const std::string& value)
{
    NotificationValue result;
    result.type = kString;
    result.string = value;
    return result;
}

NotificationValue NotificationValue::Array(std::vector<NotificationValue> values)
{
    NotificationValue result;
    result.type = kArray;
    result.elements = std::move(values);
    return result;
}

// Entries go through Set so that keys stay unique: a:1, b:2, a:3 becomes a:3, b:2, with the
// repeated key keeping its first position. The type is set beforehand, so an empty list still
// gives a dictionary.
NotificationValue NotificationValue::Dictionary(std::vector<std::pair<std::string, NotificationValue>> entries)
{
    NotificationValue result;
    result.type = kDictionary;
    for (auto& entry : entries)
        result.Set(entry.first, entry.second);
    return result;
}

// A linear search in entry order. The pointer leads into this value's own entries, so it must not
// be kept across a Set, which may move them.
const NotificationValue* NotificationValue::Find(const std::string& key) const
{
    if (type != kDictionary)
        return nullptr;
    for (const auto& entry : entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// Turns a value of another type into a dictionary.
void NotificationValue::Set(const std::string& key, const NotificationValue& value)
{
    type = kDictionary;
    for (auto& entry : entries)
        if (entry.first == key)
        {
            entry.second = value;
            return;
        }
    entries.emplace_back(key, value);
}

// Starts from the record's defaults and overwrites just what the payload supplies in a usable
// type. A payload that is not a dictionary normally has no entries and so yields the default
// record.
RemoteNotification ConvertRemoteNotification(const NotificationValue& payload)
{
    RemoteNotification record;
    for (const auto& entry : payload.entries)
    {
        if (entry.first != "aps")
        {
            // Created on the first custom entry, which keeps the pointer null for a payload that
            // carries nothing besides "aps".
            if (!record.userInfo)
                record.userInfo.reset(new NotificationValue(NotificationValue::Dictionary({})));
            record.userInfo->Set(entry.first, entry.second);
            continue;
        }
        const NotificationValue& aps = entry.second;
        // The alert comes in two shapes: a dictionary with a body and a show-view flag, or a plain
        // text that is itself the body. Other types leave both fields alone. If "aps" is not a
        // dictionary, this lookup and the two further down all answer null.
        if (const NotificationValue* alert = aps.Find("alert"))
        {
            if (alert->type == NotificationValue::kDictionary)
            {
                const NotificationValue* body = alert->Find("body");
                if (body != nullptr && body->type == NotificationValue::kString)
                    record.alertBody = body->string;
                if (const NotificationValue* showView = alert->Find("show-view"))
                    record.showView = BoolValue(*showView, record.showView);
            }
            else if (alert->type == NotificationValue::kString)
                record.alertBody = alert->string;
        }
        // The current badge is passed as the fallback, so an array or a dictionary here leaves it
        // at 0, while a text such as "5" is accepted as 5.
        if (const NotificationValue* badge = aps.Find("badge"))
            record.badge = IntegerValue(*badge, record.badge);
        if (const NotificationValue* sound = aps.Find("sound"))
            if (sound->type == NotificationValue::kString)
                record.soundName = sound->string;
    }
    return record;
}

void StoreRemoteNotificationError(const NotificationError& error)
{
    // The substitute text keeps a failure without a description distinguishable from no failure,
    // which readers see as an empty string.
    GetStores().registrationError = error.hasLocalizedDescription ? error.localizedDescription : "unknown error";
}

void StoreDeviceToken(const std::vector<uint8_t>& token)
{
    // A new vector replaces the previous one, so a pointer obtained earlier from GetDeviceToken is
    // no longer valid after this.
    GetStores().deviceToken.reset(new std::vector<uint8_t>(token));
}

void AddRemoteNotification(const NotificationValue& payload)
{
    GetStores().remote.emplace_back(new RemoteNotification(ConvertRemoteNotification(payload)));
}

void AddLocalNotification(const NotificationValue& notification)
{
    std::unique_ptr<LocalNotification> record(new LocalNotification);
    record->notification = notification;
    GetStores().local.push_back(std::move(record));
}

const std::vector<std::unique_ptr<RemoteNotification>>& GetRemoteNotifications()
{
    return GetStores().remote;
}

const std::vector<std::unique_ptr<LocalNotification>>& GetLocalNotifications()
{
    return GetStores().local;
}

const std::vector<uint8_t>* GetDeviceToken()
{
    return GetStores().deviceToken.get();
}

const std::string& GetRemoteNotificationError()
{
    return GetStores().registrationError;
}

void ClearNotificationStores()
{
    Stores& stores = GetStores();
    stores.remote.clear();
    stores.local.clear();
    stores.deviceToken.reset();
    stores.registrationError.clear();
}

void BuildCalendarTables()
{
    CalendarTables& tables = GetCalendarTables();
    // Cleared first so that a rebuild for an older system does not keep numbers 7 to 10 from an
    // earlier build.
    tables.identifierForNumber.clear();
    tables.numberForIdentifier.clear();
    // The version decides how many leading entries are used: "4.0" itself compares as equal and
    // gets all eleven, an earlier one such as "3.2" gets seven.
    const int count = CompareVersionsNumerically(GetSystemVersion(), "4.0") >= 0 ? kCalendarCount : kCalendarsBefore4;
    for (int number = 0; number < count; ++number)
    {
        tables.identifierForNumber[number] = kCalendarIdentifiers[number];
        tables.numberForIdentifier[kCalendarIdentifiers[number]] = number;
    }
}

// The result points to a string constant, so it stays valid even when the tables are rebuilt.
const char* CalendarIdentifierForNumber(int number)
{
    const CalendarTables& tables = GetCalendarTables();
    auto it = tables.identifierForNumber.find(number);
    return it != tables.identifierForNumber.end() ? it->second : nullptr;
}

// -1 cannot be mistaken for a calendar, as numbers start at 0. An identifier the system version
// left out is answered the same way as an unknown one.
int CalendarNumberForIdentifier(const std::string& identifier)
{
    const CalendarTables& tables = GetCalendarTables();
    auto it = tables.numberForIdentifier.find(identifier);
    return it != tables.numberForIdentifier.end() ? it->second : -1;
}
