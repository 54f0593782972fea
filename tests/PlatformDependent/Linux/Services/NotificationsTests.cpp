/*
 * Checks how notification payloads turn into records, how the stores keep what they are given, and
 * how calendar numbers map to identifier names. Payloads are built as nested NotificationValue
 * trees; they go straight through ConvertRemoteNotification, or through AddRemoteNotification and
 * are read back from its store. The stores, the system version and the calendar tables are shared
 * by all tests in the process, so the fixture resets them. The tables reflect the version in force
 * when BuildCalendarTables last ran, so a version must be set before that call.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Services/Notifications.h"
#include "PlatformDependent/Linux/SystemVersion.h"

namespace
{
typedef NotificationValue V;

class NotificationsTest : public ::testing::Test
{
protected:
    // Clearing here as well as in TearDown lets the tests count on empty stores, whatever ran
    // before them.
    void SetUp() override { ClearNotificationStores(); }
    void TearDown() override
    {
        ClearNotificationStores();
        // The version goes back before the tables are rebuilt, because the rebuild reads it; in
        // the other order the tables for 3.2 would outlive the calendar test.
        SetSystemVersion("");
        BuildCalendarTables();
    }
};

TEST_F(NotificationsTest, AnAlertAndBadgePayloadKeepsOnlyTheCustomKeyAsUserInfo)
{
    AddRemoteNotification(V::Dictionary({
        {"aps", V::Dictionary({{"alert", V::String("Soup is ready")}, {"badge", V::Integer(3)}})},
        {"table", V::Integer(7)},
    }));
    // Fatal on a mismatch, because the next line indexes the store.
    ASSERT_EQ(GetRemoteNotifications().size(), 1u);
    const RemoteNotification& record = *GetRemoteNotifications()[0];
    EXPECT_EQ(record.alertBody, "Soup is ready");
    EXPECT_TRUE(record.showView);
    EXPECT_EQ(record.badge, 3);
    EXPECT_EQ(record.soundName, "");
    ASSERT_NE(record.userInfo, nullptr);
    // The conversion uses up "aps" and leaves it out, so one of the two top-level keys remains.
    ASSERT_EQ(record.userInfo->entries.size(), 1u);
    EXPECT_EQ(record.userInfo->entries[0].first, "table");
    EXPECT_EQ(record.userInfo->entries[0].second.integer, 7);
}

TEST_F(NotificationsTest, PayloadsConvertFieldByField)
{
    struct Case
    {
        const char* name;
        V payload;
        const char* body;
        bool showView;
        int badge;
        const char* sound;
        // Tells whether the record has a user info dictionary at all. When no custom key is left
        // the pointer is null, not an empty dictionary.
        bool hasUserInfo;
    };
    // Each row gives the whole record, so fields the payload doesn't mention are checked against
    // their defaults: empty texts, a shown view and badge 0. Texts are converted where a number or
    // flag is expected, "12" to 12 and "NO" to false, and a real beyond the int range is clamped,
    // 1e300 to 2147483647.
    const Case cases[] = {
        {"only aps", V::Dictionary({{"aps", V::Dictionary({{"sound", V::String("bell")}})}}), "", true, 0, "bell",
         false},
        {"alert dictionary without body, show-view false",
         V::Dictionary({{"aps", V::Dictionary({{"alert", V::Dictionary({{"show-view", V::Bool(false)}})}})}}), "",
         false, 0, "", false},
        {"alert dictionary with body",
         V::Dictionary({{"aps", V::Dictionary({{"alert", V::Dictionary({{"body", V::String("Hi")}})}})}}), "Hi",
         true, 0, "", false},
        {"badge and show-view as texts",
         V::Dictionary({{"aps", V::Dictionary({{"badge", V::String("12")},
                                               {"alert", V::Dictionary({{"show-view", V::String("NO")}})}})}}),
         "", false, 12, "", false},
        {"no aps", V::Dictionary({{"x", V::String("y")}}), "", true, 0, "", true},
        // Wrong types keep the defaults.
        {"aps not a dictionary", V::Dictionary({{"aps", V::Integer(5)}}), "", true, 0, "", false},
        {"alert an array, sound a number, badge a dictionary",
         V::Dictionary({{"aps", V::Dictionary({{"alert", V::Array({V::String("a")})},
                                               {"sound", V::Integer(1)},
                                               {"badge", V::Dictionary({})}})}}),
         "", true, 0, "", false},
        {"body a number, huge real badge",
         V::Dictionary({{"aps", V::Dictionary({{"alert", V::Dictionary({{"body", V::Integer(1)}})},
                                               {"badge", V::Real(1e300)}})}}),
         "", true, 2147483647, "", false},
        {"payload not a dictionary", V::String("aps"), "", true, 0, "", false},
    };
    for (const Case& c : cases)
    {
        const RemoteNotification record = ConvertRemoteNotification(c.payload);
        EXPECT_EQ(record.alertBody, c.body) << c.name;
        EXPECT_EQ(record.showView, c.showView) << c.name;
        EXPECT_EQ(record.badge, c.badge) << c.name;
        EXPECT_EQ(record.soundName, c.sound) << c.name;
        EXPECT_EQ(record.userInfo != nullptr, c.hasUserInfo) << c.name;
    }
}

TEST_F(NotificationsTest, DeepAndWideUserInfoIsKeptWhole)
{
    V deep = V::String("leaf");
    // Each pass wraps the previous value in a one-element array, which puts 200 arrays around the
    // leaf.
    for (int i = 0; i < 200; ++i)
        deep = V::Array({deep});
    std::vector<std::pair<std::string, V>> entries;
    for (int i = 0; i < 500; ++i)
        entries.emplace_back("k" + std::to_string(i), V::Integer(i));
    entries.emplace_back("deep", deep);
    const RemoteNotification record = ConvertRemoteNotification(V::Dictionary(entries));
    ASSERT_NE(record.userInfo, nullptr);
    // The 500 numbered keys plus "deep".
    EXPECT_EQ(record.userInfo->entries.size(), 501u);
    const V* value = record.userInfo->Find("deep");
    int depth = 0;
    // Walks down until the first value that isn't an array. A conversion that cut the nesting
    // short would give a smaller depth or lose the leaf text.
    while (value->type == V::kArray)
    {
        value = &value->elements[0];
        ++depth;
    }
    EXPECT_EQ(depth, 200);
    EXPECT_EQ(value->string, "leaf");
}

TEST_F(NotificationsTest, StoresKeepArrivalOrderTheLastTokenAndTheErrorText)
{
    // The different badges mark which payload came first.
    AddRemoteNotification(V::Dictionary({{"aps", V::Dictionary({{"badge", V::Integer(1)}})}}));
    AddRemoteNotification(V::Dictionary({{"aps", V::Dictionary({{"badge", V::Integer(2)}})}}));
    ASSERT_EQ(GetRemoteNotifications().size(), 2u);
    EXPECT_EQ(GetRemoteNotifications()[0]->badge, 1);
    EXPECT_EQ(GetRemoteNotifications()[1]->badge, 2);

    AddLocalNotification(V::Dictionary({{"alertBody", V::String("first")}}));
    AddLocalNotification(V::Dictionary({{"alertBody", V::String("second")}}));
    ASSERT_EQ(GetLocalNotifications().size(), 2u);
    // A local notification keeps its payload as a value tree, so its text is looked up by key and
    // not read from a converted field.
    EXPECT_EQ(GetLocalNotifications()[1]->notification.Find("alertBody")->string, "second");

    EXPECT_EQ(GetDeviceToken(), nullptr);
    StoreDeviceToken({1, 2, 3});
    // The second token is shorter than the first, so appending or a partial overwrite would show
    // up in the comparison below.
    StoreDeviceToken({9, 8});
    ASSERT_NE(GetDeviceToken(), nullptr);
    EXPECT_EQ(*GetDeviceToken(), (std::vector<uint8_t>{9, 8}));

    EXPECT_EQ(GetRemoteNotificationError(), "");
    NotificationError described;
    described.hasLocalizedDescription = true;
    described.localizedDescription = "no network";
    StoreRemoteNotificationError(described);
    EXPECT_EQ(GetRemoteNotificationError(), "no network");
    // An error without a description replaces the earlier text with a fixed one; "no network" must
    // not linger.
    StoreRemoteNotificationError(NotificationError());
    EXPECT_EQ(GetRemoteNotificationError(), "unknown error");
}

TEST_F(NotificationsTest, CalendarTablesFollowTheSystemVersion)
{
    // With 6.0 the numbers run from 0 to 10. A number on either side of that range gives null, and
    // an unknown name gives -1.
    SetSystemVersion("6.0");
    BuildCalendarTables();
    EXPECT_STREQ(CalendarIdentifierForNumber(0), "NSGregorianCalendar");
    EXPECT_STREQ(CalendarIdentifierForNumber(6), "NSJapaneseCalendar");
    EXPECT_STREQ(CalendarIdentifierForNumber(10), "NSISO8601Calendar");
    EXPECT_EQ(CalendarNumberForIdentifier("NSPersianCalendar"), 8);
    EXPECT_EQ(CalendarIdentifierForNumber(11), nullptr);
    EXPECT_EQ(CalendarIdentifierForNumber(-1), nullptr);
    EXPECT_EQ(CalendarNumberForIdentifier("NSMartianCalendar"), -1);

    // With 3.2 number 6 still resolves but 7 doesn't, and both lookup directions have to agree on
    // what is absent. The rebuild must therefore not carry over entries from the 6.0 tables.
    SetSystemVersion("3.2");
    BuildCalendarTables();
    EXPECT_STREQ(CalendarIdentifierForNumber(6), "NSJapaneseCalendar");
    EXPECT_EQ(CalendarIdentifierForNumber(7), nullptr);
    EXPECT_EQ(CalendarNumberForIdentifier("NSRepublicOfChinaCalendar"), -1);
}
} // namespace
