// HalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform and GcLeaderboard: thin forwarders to the
// social-platform bridge, and the script side of the bridge (calls by name, records, images).

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/ExportGenerated/GameCenterBindings.h"

#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/Services/GameCenterBridge.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Format code that NewImage hands to InitTexture for each image it creates.
const int kTextureFormatARGB32 = 5;

// Gives null when there is no Mono manager, so each user tests it before reading a class. The
// classes are looked up on every call, so no stale address is kept here.
const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

MonoClass* PlatformClass()
{
    const CommonScriptingClasses* common = Common();
    // Null either without a manager or when the class was not found; callers treat both as nothing
    // to call.
    return common != nullptr ? common->gameCenterPlatform : nullptr;
}

// The byte offset of a value type's field within its unboxed data; -1 when missing.
int ValueFieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    // Mono counts a field's offset from the start of the boxed object, header included, while the
    // buffers here hold only the data. With a 16-byte header, a field reported at 24 lies at byte
    // 8. An offset of 0 is valid, hence -1 for a missing one.
    return field != nullptr ? static_cast<int>(mono_field_get_offset(field)) - static_cast<int>(sizeof(MonoObject)) : -1;
}

// Copies exactly sizeof(T) bytes and does not check the field's own type, so T must have the
// managed field's width: an int64_t written to a 32-bit field would run into its neighbour.
template <class T> void WriteField(void* data, MonoClass* klass, const char* name, const T& value)
{
    const int offset = ValueFieldOffset(klass, name);
    // A name the managed class lacks is skipped silently, and the field keeps the buffer's zero.
    if (offset >= 0)
        std::memcpy(static_cast<char*>(data) + offset, &value, sizeof(T));
}

// One record built in a buffer of the class's value size; strings stay reachable through the buffer on the
// stack, which the collector scans.
struct ValueBuffer
{
    explicit ValueBuffer(MonoClass* klass) : klass(klass)
    {
        // Mono reports the alignment through this variable; only the returned size is used.
        uint32_t alignment = 0;
        // Zero-filled, so fields that are not set reach the script as 0 or null. A null class
        // gives an empty buffer, and later writes do nothing because no field is found.
        bytes.assign(klass != nullptr ? static_cast<size_t>(mono_class_value_size(klass, &alignment)) : 0, 0);
    }
    // Callers name T explicitly, as in Set<int32_t>, so that the width follows the managed field
    // and not whatever type the native record happens to use.
    template <class T> void Set(const char* name, const T& value) { WriteField(bytes.data(), klass, name, value); }
    void SetString(const char* name, const std::string& text)
    {
        // Creates a managed string and writes the reference, not the characters, so the thread
        // must already be attached to a script domain.
        Set<MonoString*>(name, ScriptingStringNewFromStdString(text));
    }
    MonoClass* klass;
    std::vector<char> bytes;
};

// Shared by score arrays and the local score, so both reach the script with the same fields
// filled. The value is 64-bit, while date and rank are 32-bit.
void FillScore(ValueBuffer& buffer, const GcScoreRecord& record)
{
    buffer.SetString("m_Category", record.category);
    buffer.Set<int64_t>("m_Value", record.value);
    buffer.Set<int32_t>("m_Date", record.date);
    buffer.SetString("m_FormattedValue", record.formattedValue);
    buffer.SetString("m_PlayerID", record.playerID);
    buffer.Set<int32_t>("m_Rank", record.rank);
}

MonoArray* ScoreArray(const std::vector<GcScoreRecord>& records)
{
    const CommonScriptingClasses* common = Common();
    // Null means that the score class is unavailable. An empty list is different: it gives an
    // array of length 0.
    if (common == nullptr || common->gcScoreData == nullptr)
        return nullptr;
    MonoArray* array = CreateScriptingArray(common->gcScoreData, records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        // A fresh buffer for each element starts from zeros, so nothing carries over from the
        // score before it.
        ValueBuffer buffer(common->gcScoreData);
        FillScore(buffer, records[i]);
        // The element takes the record's bytes, as the array holds values and not references; the
        // buffer is gone when this turn of the loop ends.
        SetScriptingArrayValueElement(array, i, buffer.bytes.data());
    }
    return array;
}

MonoObject* HandleTarget(GameCenterObjectHandle handle)
{
    // Handle 0 stands for no object. A live handle's target is only a plain pointer, so it is
    // fetched after the thread is attached and not stored for later.
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

// Attaches a completion thread to the recorded domain for one call into scripts; nothing on the main
// thread.
class ScriptThreadScope
{
public:
    ScriptThreadScope(MonoDomain* domain, std::thread::id mainThread)
    {
        // The main thread already belongs to the runtime. Leaving m_Attached false also keeps the
        // destructor from detaching it.
        if (std::this_thread::get_id() == mainThread)
            return;
        // Without a recorded domain the root domain is used. If attaching fails the flag stays
        // false, so no detach follows.
        m_Attached = AttachThreadToScriptDomain(domain != nullptr ? domain : mono_get_root_domain()) != nullptr;
    }
    ~ScriptThreadScope()
    {
        // Undoes only what this scope's constructor did, which is why the scope has to outlive
        // each managed object its function uses.
        if (m_Attached)
            DetachThreadFromScriptDomain();
    }
private:
    bool m_Attached = false;
};

// Carries the bridge's results into scripts, from whichever thread completes them. Each delivery
// first opens a ScriptThreadScope, then resolves classes and handles, builds the managed arguments
// and calls a static method by name or a leaderboard's setter. Missing classes make a delivery
// drop out without an error.
class ScriptingSink : public GameCenterScriptSink
{
public:
    void Install()
    {
        // The calling thread is taken as the main one, so Install has to run there. Until then the
        // default id equals no running thread, and every scope would try to attach.
        m_MainThread = std::this_thread::get_id();
        m_Domain = mono_domain_get();
    }
    void RecordScriptDomain() override
    {
        // Only the main thread's current domain is recorded; a completion thread's is ignored.
        // With no current domain the earlier record is kept.
        if (std::this_thread::get_id() == m_MainThread && mono_domain_get() != nullptr)
            m_Domain = mono_domain_get();
    }

    void Call(const char* method, void** arguments)
    {
        // Declared first and so destroyed last: the thread stays attached through the class lookup
        // and the whole call.
        ScriptThreadScope scope(m_Domain, m_MainThread);
        if (MonoClass* klass = PlatformClass())
            CallMethodByName(klass, method, arguments);
    }

    void CallWithInt(const char* method, int value) override
    {
        // Mono takes value-type arguments by address. The parameter lives on this stack frame,
        // which outlasts the call.
        void* arguments[] = {&value};
        Call(method, arguments);
    }
    void CallWithProfile(const char* method, const GcUserProfileRecord& record, int index) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        const CommonScriptingClasses* common = Common();
        // Checked in one go before any managed string is made, so an absent class costs nothing
        // and calls nothing.
        if (common == nullptr || common->gcUserProfileData == nullptr || common->gameCenterPlatform == nullptr)
            return;
        ValueBuffer buffer(common->gcUserProfileData);
        buffer.SetString("userName", record.userName);
        buffer.SetString("userID", record.userID);
        buffer.Set<int32_t>("isFriend", record.isFriend);
        // A record without a picture has handle 0, which becomes a null reference in the field.
        buffer.Set<MonoObject*>("image", HandleTarget(record.image));
        // The struct is passed as a pointer to its unboxed bytes and the index as the address of
        // an int, the form Mono expects for value types.
        void* arguments[] = {buffer.bytes.data(), &index};
        CallMethodByName(common->gameCenterPlatform, method, arguments);
    }
    void CallWithDescription(const char* method, const GcAchievementDescriptionRecord& record, int index) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        const CommonScriptingClasses* common = Common();
        if (common == nullptr || common->gcAchievementDescriptionData == nullptr || common->gameCenterPlatform == nullptr)
            return;
        // Fields are matched to the managed class by name, so renaming one on the script side
        // leaves it at zero here without an error.
        ValueBuffer buffer(common->gcAchievementDescriptionData);
        buffer.SetString("m_Identifier", record.identifier);
        buffer.SetString("m_Title", record.title);
        buffer.SetString("m_AchievedDescription", record.achievedDescription);
        buffer.SetString("m_UnachievedDescription", record.unachievedDescription);
        buffer.Set<int32_t>("m_Hidden", record.hidden);
        buffer.Set<int32_t>("m_Points", record.points);
        void* arguments[] = {buffer.bytes.data(), &index};
        CallMethodByName(common->gameCenterPlatform, method, arguments);
    }
    void CallWithImage(const char* method, GameCenterObjectHandle image, int index) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        // The two arguments differ in kind: the image is a reference and is passed as itself,
        // while the index is a value and goes by address.
        void* arguments[] = {HandleTarget(image), &index};
        if (MonoClass* klass = PlatformClass())
            CallMethodByName(klass, method, arguments);
    }
    void CallWithAchievements(const char* method, const std::vector<GcAchievementRecord>& records) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        const CommonScriptingClasses* common = Common();
        if (common == nullptr || common->gcAchievementData == nullptr || common->gameCenterPlatform == nullptr)
            return;
        // Made even for zero records, so the script still gets its call, with an array of length
        // 0, and learns that the load has ended.
        MonoArray* array = CreateScriptingArray(common->gcAchievementData, records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            ValueBuffer buffer(common->gcAchievementData);
            buffer.SetString("m_Identifier", records[i].identifier);
            buffer.Set<double>("m_PercentCompleted", records[i].percentCompleted);
            buffer.Set<int32_t>("m_Completed", records[i].completed);
            buffer.Set<int32_t>("m_Hidden", records[i].hidden);
            buffer.Set<int32_t>("m_LastReportedDate", records[i].lastReportedDate);
            SetScriptingArrayValueElement(array, i, buffer.bytes.data());
        }
        // An array is a reference type, so the pointer itself is the argument and not its address.
        void* arguments[] = {array};
        CallMethodByName(common->gameCenterPlatform, method, arguments);
    }
    void CallWithScores(const char* method, const std::vector<GcScoreRecord>& records) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        MonoArray* array = ScoreArray(records);
        MonoClass* klass = PlatformClass();
        // ScoreArray gives null only when the score class is unavailable; an empty score list
        // passes this test and is delivered.
        if (array == nullptr || klass == nullptr)
            return;
        void* arguments[] = {array};
        CallMethodByName(klass, method, arguments);
    }
    void DeliverLeaderboard(GameCenterObjectHandle leaderboard, const std::vector<GcScoreRecord>& scores,
                            bool hasLocalScore, const GcScoreRecord& localScore, uint32_t maxRange,
                            const std::string& title) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        // The handle is resolved only once the thread is attached. A handle of 0 or a lost target
        // ends the delivery before any setter runs.
        MonoObject* target = HandleTarget(leaderboard);
        const CommonScriptingClasses* common = Common();
        if (target == nullptr || common == nullptr)
            return;
        MonoClass* klass = mono_object_get_class(target);
        // Without the score class the scores are skipped, yet the range and title below are still
        // delivered.
        if (MonoArray* array = ScoreArray(scores))
            Invoke(klass, target, "SetScores", array);
        // The flag tells a real local score from a default record; without it SetLocalScore is not
        // called and the leaderboard keeps what it had.
        if (hasLocalScore && common->gcScoreData != nullptr)
        {
            ValueBuffer buffer(common->gcScoreData);
            FillScore(buffer, localScore);
            Invoke(klass, target, "SetLocalScore", buffer.bytes.data());
        }
        // The range is a value and goes by address, whereas the title on the next line is a
        // reference and goes directly.
        Invoke(klass, target, "SetMaxRange", &maxRange);
        Invoke(klass, target, "SetTitle", ScriptingStringNewFromStdString(title));
    }
    GameCenterObjectHandle NewImage(int width, int height, bool blank) override
    {
        ScriptThreadScope scope(m_Domain, m_MainThread);
        Texture2D* texture = NewTexture2DFromCode(4);
        if (texture == nullptr)
            return 0;
        // A failed initialisation gives up only for a real picture. With blank set the texture is
        // wrapped and returned all the same.
        if (!texture->InitTexture(width, height, kTextureFormatARGB32, 0, 1) && !blank)
            return 0;
        MonoObject* wrapper = reinterpret_cast<MonoObject*>(WrapObjectForScripts(texture));
        // The handle is strong but not pinned: it keeps the wrapper from being collected while
        // letting it move. Whoever receives it frees it through ReleaseHandle.
        return wrapper != nullptr ? mono_gchandle_new(wrapper, 0) : 0;
    }
    void ReleaseHandle(GameCenterObjectHandle handle) override
    {
        // Zero is what NewImage returns on failure, so it is accepted and ignored before any
        // thread is attached.
        if (handle == 0)
            return;
        ScriptThreadScope scope(m_Domain, m_MainThread);
        mono_gchandle_free(handle);
    }

private:
    static void Invoke(MonoClass* klass, MonoObject* target, const char* name, void* argument)
    {
        // Looked up by name and a parameter count of one; a leaderboard class without that setter
        // is passed over.
        MonoMethod* method = mono_class_get_method_from_name(klass, name, 1);
        if (method == nullptr)
            return;
        void* arguments[] = {argument};
        MonoException* exception = nullptr;
        // An exception thrown by the setter is logged and goes no further, so the deliveries that
        // follow in DeliverLeaderboard still run.
        InvokeMethodLogException(method, target, arguments, &exception);
    }

    // Null until Install or RecordScriptDomain sets it; ScriptThreadScope then falls back to the
    // root domain.
    MonoDomain* m_Domain = nullptr;
    std::thread::id m_MainThread;
};

// Has static lifetime, so the pointer given to the bridge stays good while the program runs.
ScriptingSink gScriptingSink;

// Queued callbacks, one per frame on the main thread.
void DeliverQueuedCallback(const char* methodName, int argument)
{
    MonoClass* klass = PlatformClass();
    if (klass == nullptr)
        return;
    void* arguments[] = {&argument};
    // The no-argument marker turns the list into null, for methods without parameters. That one
    // number therefore cannot be sent as a real argument.
    CallMethodByName(klass, methodName, argument == kGameCenterNoArgument ? nullptr : arguments);
}

std::vector<std::string> StringArrayArgument(MonoArray* array)
{
    // A null array counts as an empty one.
    std::vector<std::string> strings;
    const uintptr_t count = array != nullptr ? GetScriptingArraySize(array) : 0;
    for (uintptr_t i = 0; i < count; ++i)
        strings.push_back(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(array, i))));
    return strings;
}

// The leaderboard's holder field, found by name (the runtime may place reference fields first).
GameCenterLeaderboardHolder** HolderField(MonoObject* self)
{
    // The offset is remembered for the last class seen. A class with another address, as after a
    // domain reload, triggers a new lookup.
    static MonoClass* s_Class = nullptr;
    static uint32_t s_Offset = sizeof(MonoObject);
    MonoClass* klass = mono_object_get_class(self);
    if (klass != s_Class)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, "m_InternalLeaderboard");
        // Used with its header included, as it is added to the object's own address;
        // ValueFieldOffset takes the header off because it works on unboxed data. If the name is
        // missing, the first slot after the header is used.
        s_Offset = field != nullptr ? mono_field_get_offset(field) : sizeof(MonoObject);
        s_Class = klass;
    }
    return reinterpret_cast<GameCenterLeaderboardHolder**>(reinterpret_cast<char*>(self) + s_Offset);
}

// This and the functions below that act on the local user fetch that user from the bridge on each
// call and keep no state here. Results of loads come back later through the sink or the queued
// callbacks.
void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterAuthenticate(GetGameCenterLocalUser());
}

ScriptingBool GameCenterPlatform_Internal_Authenticated()
{
    return BoolToScriptingBool(GameCenterIsAuthenticated(GetGameCenterLocalUser()));
}

MonoString* GameCenterPlatform_Internal_UserName()
{
    return ScriptingStringNewFromStdString(GameCenterGetUserName(GetGameCenterLocalUser()));
}

MonoString* GameCenterPlatform_Internal_UserID()
{
    return ScriptingStringNewFromStdString(GameCenterGetUserID(GetGameCenterLocalUser()));
}

ScriptingBool GameCenterPlatform_Internal_Underage()
{
    return BoolToScriptingBool(GameCenterIsUnderage(GetGameCenterLocalUser()));
}

MonoObject* GameCenterPlatform_Internal_UserImage()
{
    // Returns the wrapper behind the bridge's handle, or null for handle 0. The handle itself
    // stays with the bridge and is not freed here.
    return HandleTarget(GameCenterGetUserImage(GetGameCenterLocalUser()));
}

void GameCenterPlatform_Internal_LoadFriends()
{
    GameCenterLoadFriends(GetGameCenterLocalUser());
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    GameCenterLoadAchievementDescriptions();
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    GameCenterLoadAchievements();
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringArg identifier, double percent)
{
    // Script strings become UTF-8 std::string values at this border; the bridge is given no
    // managed pointer.
    GameCenterReportProgress(identifier.ToUTF8(), percent);
}

void GameCenterPlatform_Internal_ReportScore(int64_t value, ScriptingStringArg category)
{
    GameCenterReportScore(value, category.ToUTF8());
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringArg category)
{
    GameCenterLoadScores(category.ToUTF8());
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    // Passes no leaderboard name, in contrast to ShowSpecificLeaderboardUI, and a fixed time scope
    // of 2.
    GameCenterShowLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_Internal_LoadUsers(MonoArray* userIDs)
{
    // A null user array is treated as an empty list, so no exception is raised for it here.
    GameCenterLoadUsers(StringArrayArgument(userIDs));
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    GameCenterResetAllAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(ScriptingBool value)
{
    GameCenterSetShowDefaultBanner(ScriptingBoolToBool(value));
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringArg category, int timeScope)
{
    // A named local and not a temporary, because the bridge is given its address on the next line.
    const std::string text = category.ToUTF8();
    GameCenterShowLeaderboardUI(&text, timeScope);
}

// Has the plain void* signature the release queue needs, and is called directly when already on
// the main thread.
void ReleaseHolder(void* record)
{
    GameCenterLeaderboardHolder* holder = static_cast<GameCenterLeaderboardHolder*>(record);
    // The leaderboard is let go while the holder still exists; deleting first would leave nothing
    // to call.
    holder->ReleaseLeaderboard();
    delete holder;
}

// The finaliser reaches this on the runtime's finaliser thread, where the holder's state (shared with a
// pending load's completion) must not be touched: the release is queued for the main thread.
void DisposeHolder(MonoObject* self)
{
    GameCenterLeaderboardHolder*& field = *HolderField(self);
    GameCenterLeaderboardHolder* holder = field;
    // Cleared before anything is released, through a reference into the managed object. A
    // finaliser that runs after an explicit Dispose finds null and does nothing.
    field = nullptr;
    if (holder == nullptr)
        return;
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        QueueMainThreadRelease(&ReleaseHolder, holder);
        return;
    }
    // Holders queued earlier by finalisers are released before this one.
    RunQueuedMainThreadReleases();
    ReleaseHolder(holder);
}

// Each load makes a new holder; the one of an earlier load is freed first (its pending completion keeps
// what it needs).
GameCenterLeaderboardHolder* NewHolder(MonoObject* self)
{
    // Must come before the field is overwritten, or the earlier holder's address would be lost and
    // it could not be freed.
    DisposeHolder(self);
    GameCenterLeaderboardHolder* holder = new GameCenterLeaderboardHolder;
    *HolderField(self) = holder;
    return holder;
}

void GcLeaderboard_Internal_LoadScores(MonoObject* self, ScriptingStringArg category, int from, int count,
                                       int playerScope, int timeScope)
{
    if (self == nullptr)
    {
        // The raise leaves the exception pending and returns, so the explicit return is what keeps
        // a null self from being read.
        ThrowScriptNullReference();
        return;
    }
    GameCenterLeaderboardHolder* holder = NewHolder(self);
    // Order matters: the leaderboard is created and given its script object before the load
    // starts, so a completion has somewhere to deliver.
    holder->CreateLeaderboard();
    // A strong handle keeps the script's leaderboard from being collected while the holder has it,
    // even if the script drops its own reference.
    holder->SetScriptingObject(mono_gchandle_new(self, 0));
    holder->LoadScores(category.ToUTF8(), from, count, playerScope, timeScope);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(MonoObject* self, ScriptingStringArg category, int timeScope,
                                                MonoArray* userIDs)
{
    if (self == nullptr)
    {
        ThrowScriptNullReference();
        return;
    }
    GameCenterLeaderboardHolder* holder = NewHolder(self);
    holder->CreateLeaderboardForPlayers(StringArrayArgument(userIDs));
    holder->SetScriptingObject(mono_gchandle_new(self, 0));
    // Scripts give no range or player scope in this form, so fixed values fill those places: from
    // 1, count 10 and scope 0. The players come from the list passed above.
    holder->LoadScores(category.ToUTF8(), 1, 10, 0, timeScope);
}

ScriptingBool GcLeaderboard_Loading(MonoObject* self)
{
    if (self == nullptr)
    {
        ThrowScriptNullReference();
        return 0;
    }
    GameCenterLeaderboardHolder* holder = *HolderField(self);
    // No holder, either before the first load or after Dispose, reads as not loading.
    return BoolToScriptingBool(holder != nullptr && holder->IsLoading());
}

void GcLeaderboard_Dispose(MonoObject* self)
{
    if (self == nullptr)
    {
        ThrowScriptNullReference();
        return;
    }
    DisposeHolder(self);
}

#define GC_PLATFORM "HalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
#define GC_LEADERBOARD "HalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::"
// Joins prefix and name into the script name and cls and name into the function: GcLeaderboard
// with Loading gives a name ending in "GcLeaderboard::Loading" and the address of
// GcLeaderboard_Loading.
#define GC_ENTRY(prefix, cls, name) {prefix #name, reinterpret_cast<const void*>(&cls##_##name)}

// The names must match the managed declarations letter for letter, and the cast in GC_ENTRY hides
// the signatures, so a changed parameter list has to be changed on both sides by hand.
const InternalCallEntry kGameCenterInternalCalls[] = {
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_Authenticate),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_Authenticated),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_UserName),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_UserID),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_Underage),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_UserImage),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_LoadFriends),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_LoadAchievementDescriptions),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_LoadAchievements),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ReportProgress),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ReportScore),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_LoadScores),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ShowAchievementsUI),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ShowLeaderboardUI),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_LoadUsers),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ResetAllAchievements),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ShowDefaultAchievementBanner),
    GC_ENTRY(GC_PLATFORM, GameCenterPlatform, Internal_ShowSpecificLeaderboardUI),
    GC_ENTRY(GC_LEADERBOARD, GcLeaderboard, Internal_LoadScores),
    GC_ENTRY(GC_LEADERBOARD, GcLeaderboard, Internal_LoadScoresWithUsers),
    GC_ENTRY(GC_LEADERBOARD, GcLeaderboard, Loading),
    GC_ENTRY(GC_LEADERBOARD, GcLeaderboard, Dispose),
};
} // namespace

void InstallGameCenterScripting()
{
    // Runs before the sink is handed over, so the bridge cannot deliver through a sink that lacks
    // its main thread and domain. Call this on the main thread with the script domain current.
    gScriptingSink.Install();
    SetGameCenterScriptSink(&gScriptingSink);
    SetGameCenterCallbackHook(&DeliverQueuedCallback);
}

InternalCallGroup GetGameCenterInternalCalls()
{
    // Points at the static table, with its length taken from the array, so new entries are counted
    // without further change.
    return {kGameCenterInternalCalls, sizeof(kGameCenterInternalCalls) / sizeof(kGameCenterInternalCalls[0])};
}
