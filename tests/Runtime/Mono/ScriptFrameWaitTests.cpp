// Script coroutines at the frame's resume points: after each fixed step, at the end of the frame, and once
// a download is done.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

using Halvo::GameObject;

namespace
{
MonoObject* NewManaged(MonoClass* klass)
{
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

// Mono takes the address of the value for a value-type field, but the object itself for a
// reference field; callers pass one or the other to suit the field. The name must exist in the
// object's class.
void SetField(MonoObject* object, const char* name, void* value)
{
    mono_field_set_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), value);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Resume points in the frame

class FrameWaitTest : public ScriptBehaviourTest
{
protected:
    // The player's order: start-up calls, each fixed step and its calls, Update, LateUpdate, end of frame.
    void FrameWithFixedSteps(int steps)
    {
        // The clock moves on by 0.1 whatever the step count. The number of fixed steps comes from
        // the caller and not from the elapsed time, so a test can ask for a frame with none or
        // with several.
        m_Now += 0.1;
        m_Time->Update();
        m_Time->SetTime(m_Now);
        m_Calls->Update(kRunStartupFrame);
        for (int i = 0; i < steps; ++i)
        {
            GetFixedBehaviourManager().Update();
            // Delayed calls run inside the loop, after the behaviours' own FixedUpdate. Two steps
            // therefore give "FixedUpdate x2 FixedUpdate x3", and zero steps leave a fixed-step
            // wait pending.
            m_Calls->Update(kRunFixedFrameRate);
        }
        GetBehaviourManager().Update();
        // Dynamic-rate calls run here and again after LateUpdate. A wait that is ready by now
        // resumes between the two, which is what "Update d2 LateUpdate" in the download test
        // shows.
        m_Calls->Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        m_Calls->Update(kRunDynamicFrameRate);
        m_Calls->Update(kEndOfFrame);
    }

    // The first call adds the behaviour and runs a whole frame, so that its start-up calls are
    // over before the coroutine begins. Reading the journal empties it, so what the test reads
    // next starts with the coroutine's own first note.
    MonoBehaviour* Begin(const char* method)
    {
        if (m_Behaviour == nullptr)
        {
            m_Behaviour = AddBehaviour("FrameWaits", &m_GameObject);
            FrameWithFixedSteps(1);
        }
        Journal();
        StartCoroutineByName(*m_Behaviour, method, nullptr);
        return m_Behaviour;
    }

    // Null means that the next Begin or Prepare creates the behaviour. It must go back to null
    // when the game object is destroyed, or a later call would use a dead pointer.
    MonoBehaviour* m_Behaviour = nullptr;
    GameObject* m_GameObject = nullptr;
};

TEST_F(FrameWaitTest, FixedUpdateWaitResumesAfterEachFixedStep)
{
    Begin("FixedTwice");
    EXPECT_EQ(Journal(), "x1");
    // A frame without a fixed step does not resume it.
    FrameWithFixedSteps(0);
    EXPECT_EQ(Journal(), "Update LateUpdate");
    FrameWithFixedSteps(2);
    // Both steps of one frame resume the coroutine, once each. It ends after x3, so the further
    // step below adds only the behaviour's own calls.
    EXPECT_EQ(Journal(), "FixedUpdate x2 FixedUpdate x3 Update LateUpdate");
    FrameWithFixedSteps(1);
    EXPECT_EQ(Journal(), "FixedUpdate Update LateUpdate");
}

TEST_F(FrameWaitTest, EndOfFrameWaitResumesAfterLateUpdateOfTheSameFrame)
{
    Begin("EndOfFrame");
    EXPECT_EQ(Journal(), "e1");
    FrameWithFixedSteps(1);
    EXPECT_EQ(Journal(), "FixedUpdate Update LateUpdate e2");
    FrameWithFixedSteps(1);
    EXPECT_EQ(Journal(), "FixedUpdate Update LateUpdate");
}

namespace
{
// A download that the test finishes by hand; it counts the references the waits take.
class StandInDownload : public WWW
{
public:
    StandInDownload() : WWW(false, 0, 0) {}
    // The managed object the test pointed at this download took no reference of its own: empty it
    // before this download goes, so its finaliser has nothing to hand back.
    ~StandInDownload() override
    {
        // Zero means that no managed object was ever linked to this download, so there is nothing
        // to undo.
        if (managedHandle == 0)
            return;
        // The target is read through the handle, so the handle is freed last. A download local to
        // a test body is destroyed before the fixture's TearDown, while the script domain is still
        // there.
        MonoObject* managed = mono_gchandle_get_target(managedHandle);
        void* none = nullptr;
        if (managed != nullptr)
            SetField(managed, "nativeRequest", &none);
        mono_gchandle_free(managedHandle);
    }
    // Only counts. The download is a local of the test, so reaching zero must not delete it.
    void Retain() override { ++references; }
    void Release() override { --references; }
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetPartialSize() override { return 0; }
    float GetETA() override { return 0.0f; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetError() override { return nullptr; }
    const char* GetUrl() override { return "http://localhost/stand-in"; }
    bool IsDownloadFinished() override { return done; }
    void WaitForStream() override {}
    int GetType() override { return kPlainDownload; }

    int references = 0;
    // The one switch behind IsDone, IsDownloadFinished and GetProgress, so the three cannot
    // disagree.
    bool done = false;
    uint32_t managedHandle = 0;
};
} // namespace

class DownloadWaitTest : public FrameWaitTest
{
protected:
    // Links a managed object to the download and puts it in the script's download field, where the
    // coroutine finds it. It has to run before the coroutine is started, and the behaviour is
    // reused if one exists.
    void Prepare(StandInDownload& download)
    {
        if (m_Behaviour == nullptr)
        {
            m_Behaviour = AddBehaviour("FrameWaits", &m_GameObject);
            FrameWithFixedSteps(0);
        }
        MonoClass* www = m_Mono->GetCommonClasses().www;
        ASSERT_NE(www, nullptr);
        MonoObject* managed = NewManaged(www);
        // Converted to the base pointer first, so that the address stored in the managed field is
        // that of the WWW part.
        WWW* pointer = &download;
        SetField(managed, "nativeRequest", &pointer);
        // A normal, unpinned handle: it keeps the managed object alive for as long as the download
        // exists and lets the destructor find it again.
        download.managedHandle = mono_gchandle_new(managed, false);
        SetField(m_Behaviour->GetInstance(), "download", managed);
        Journal();
    }
};

TEST_F(DownloadWaitTest, ResumesAfterUpdateOnceTheDownloadIsDone)
{
    // The first round spends a frame waiting before the download is done. In the second it is done
    // before any frame has run, and the coroutine still resumes only after Update. Both rounds
    // share one behaviour, each with a new download.
    for (bool doneAtOnce : {false, true})
    {
        StandInDownload download;
        Prepare(download);
        StartCoroutineByName(*m_Behaviour, "Download", nullptr);
        EXPECT_EQ(Journal(), "d1");
        // The pending wait holds exactly one reference, which must be back to zero once the
        // coroutine has resumed.
        EXPECT_EQ(download.references, 1);
        if (!doneAtOnce)
        {
            FrameWithFixedSteps(0);
            EXPECT_EQ(Journal(), "Update LateUpdate");
        }
        download.done = true;
        FrameWithFixedSteps(0);
        EXPECT_EQ(Journal(), "Update d2 LateUpdate") << doneAtOnce;
        EXPECT_EQ(download.references, 0) << doneAtOnce;
        FrameWithFixedSteps(0);
        EXPECT_EQ(Journal(), "Update LateUpdate");
    }
}

TEST_F(DownloadWaitTest, StoppedOrDestroyedWaiterIsNotResumedAndLetsGo)
{
    StandInDownload download;
    Prepare(download);
    StartCoroutineByName(*m_Behaviour, "Download", nullptr);
    StopAllCoroutines(*m_Behaviour);
    Journal();
    download.done = true;
    FrameWithFixedSteps(0);
    EXPECT_EQ(Journal(), "Update LateUpdate");
    // Read after a frame has run, so the test does not say whether the stop itself or that frame
    // gave the reference back.
    EXPECT_EQ(download.references, 0);

    StandInDownload second;
    Prepare(second);
    StartCoroutineByName(*m_Behaviour, "Download", nullptr);
    EXPECT_EQ(second.references, 1);
    Journal();
    DestroyObjectChecked(m_GameObject);
    // The behaviour went with its game object.
    m_Behaviour = nullptr;
    second.done = true;
    FrameWithFixedSteps(0);
    // Not even Update is noted, because no behaviour is left to receive it. Only the reference
    // count can still show that the wait let go.
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(second.references, 0);
}
