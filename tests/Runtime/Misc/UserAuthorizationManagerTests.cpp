/*
 * Takes the authorization manager through whole request cycles: a request hands back an
 * AsyncOperation, a reply finishes it, and the script waiting on it resumes. The user is asked
 * either through a dialog object, which GetAuthorizationDialog creates and destroys as it is
 * called, or through an installed prompt callback. One request can be pending at a time, and the
 * manager holds its own reference to that operation until it ends. The caller owns a reference to
 * each operation it is given, so the tests release them. Waiter and Prompt record what the
 * callbacks saw.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Misc/ComponentTestClasses.h"

using Halvo::Component;
using Halvo::GameObject;

namespace
{
const char* const kAlreadyPending = "A RequestUserAuthorization is already pending.";
// Bits 2 and 3 lie outside the value 3 that a new manager starts with, so asking for either one
// really opens a request.
const uint32_t kWebCam = 1u << 2;
const uint32_t kMicrophone = 1u << 3;

// What a waiting script saw: how often it resumed and whether its user data was released.
struct Waiter
{
    int resumed = 0;
    int cleanedUp = 0;
    bool finishedWhenResumed = false;
    AsyncOperation* operation = nullptr;
    // Runs inside the resumption.
    UserAuthorizationManager* requestAgainOn = nullptr;
    AsyncOperation* secondRequest = nullptr;
};

// Reading the state inside the callback checks the order of events: the operation must already be
// finished when its continuation runs. The optional second request is made while the reply that
// caused this call is still on the stack.
void Resume(Object*, void* userData)
{
    Waiter& waiter = *static_cast<Waiter*>(userData);
    ++waiter.resumed;
    waiter.finishedWhenResumed = waiter.operation->IsFinished();
    if (waiter.requestAgainOn != nullptr)
        waiter.secondRequest = waiter.requestAgainOn->RequestUserAuthorization(kMicrophone);
}

// Counted apart from the resumption, because a wait can end with its user data released and the
// script not resumed.
void Cleanup(void* userData)
{
    ++static_cast<Waiter*>(userData)->cleanedUp;
}

class UserAuthorizationTest : public GameObjectUtilityTest
{
protected:
    // A script that waits on the operation, owned by a game object of its own.
    void Wait(AsyncOperation& operation, Waiter& waiter)
    {
        // Resume reads the operation through the waiter, so this must be set before the
        // continuation can run. The operation receives the waiter's address, so the waiter has to
        // live until Cleanup has been called.
        waiter.operation = &operation;
        operation.SetContinuation(&Resume, &NewGameObject("Script"), &waiter, &Cleanup);
    }

    // Counts game objects to show whether a dialog was made. A test that also calls Wait would
    // count its Script object too.
    static size_t GameObjectCount()
    {
        dynamic_array<Object*> gameObjects(kMemDynamicArray);
        return static_cast<size_t>(Object::FindObjectsOfType(CLASS_GameObject, &gameObjects, false));
    }
};

TEST_F(UserAuthorizationTest, ModesGrantedFromTheStartAnswerADoneOperationAndNoDialog)
{
    UserAuthorizationManager manager;
    EXPECT_EQ(manager.GetAuthorisedModes(), 3u);
    // Covers each starting mode alone, both together, and 0, which asks for nothing and so counts
    // as granted.
    for (const uint32_t modes : {1u, 2u, 3u, 0u})
    {
        SCOPED_TRACE(modes);
        AsyncOperation* operation = manager.RequestUserAuthorization(modes);
        ASSERT_NE(operation, nullptr);
        EXPECT_TRUE(operation->IsFinished());
        // Progress stays at 0 although the operation is finished, so IsFinished is the one to ask.
        EXPECT_EQ(operation->ReadProgress(), 0.0f);
        // The single reference is the caller's; the manager keeps none for a request that is
        // already settled.
        EXPECT_EQ(operation->GetRetainCount(), 1);
        EXPECT_FALSE(manager.IsRequestPending());
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0u);
        EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
        operation->Release();
    }
    EXPECT_EQ(GameObjectCount(), 0u);
}

TEST_F(UserAuthorizationTest, AnsweredRequestCompletesAndResumesTheWaitingScript)
{
    struct Case
    {
        bool granted;
        uint32_t authorisedAfter;
    };
    // A grant adds the requested bits to the starting ones, 3 | 4 | 8 = 15, while a refusal leaves
    // 3.
    for (const Case c : {Case{true, 3u | kWebCam | kMicrophone}, Case{false, 3u}})
    {
        SCOPED_TRACE(c.granted ? "yes" : "no");
        UserAuthorizationManager manager;
        AsyncOperation* operation = manager.RequestUserAuthorization(kWebCam | kMicrophone);
        EXPECT_FALSE(operation->IsFinished());
        EXPECT_EQ(operation->ReadProgress(), 0.0f);
        // One reference belongs to the caller and one to the manager, which gives its own up once
        // the reply is handled.
        EXPECT_EQ(operation->GetRetainCount(), 2);
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), kWebCam | kMicrophone);
        EXPECT_FALSE(manager.HasUserAuthorization(kWebCam));
        Waiter waiter;
        Wait(*operation, waiter);

        manager.ReplyToUserAuthorizationRequest(c.granted, true);
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_EQ(waiter.resumed, 1);
        EXPECT_EQ(waiter.cleanedUp, 1);
        EXPECT_TRUE(waiter.finishedWhenResumed);
        EXPECT_EQ(operation->GetRetainCount(), 1);
        EXPECT_FALSE(manager.IsRequestPending());
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0u);
        EXPECT_EQ(manager.GetAuthorisedModes(), c.authorisedAfter);
        EXPECT_EQ(manager.HasUserAuthorization(kWebCam), c.granted);
        // All the bits asked about must be granted. The mask is 4 | 8 | 1 = 13, which lies within
        // 15 but not within 3, so after a refusal the answer is false even though bit 0 is
        // authorised.
        EXPECT_EQ(manager.HasUserAuthorization(kWebCam | kMicrophone | 1u), c.granted);
        operation->Release();
    }
}

TEST_F(UserAuthorizationTest, SecondRequestWhilePendingIsRefusedAndLogged)
{
    UserAuthorizationManager manager;
    AsyncOperation* first = manager.RequestUserAuthorization(kWebCam);
    // Even a request for modes already granted is refused while another waits.
    for (const uint32_t modes : {kMicrophone, 1u})
    {
        SCOPED_TRACE(modes);
        // Emptied on each round so that the count of one below covers this request alone.
        LoggedEntries().clear();
        LogCapture log;
        AsyncOperation* second = manager.RequestUserAuthorization(modes);
        // A refused request still returns a finished operation, not null. Finished therefore does
        // not mean granted; a caller has to ask HasUserAuthorization.
        EXPECT_TRUE(second->IsFinished());
        EXPECT_EQ(second->GetRetainCount(), 1);
        ASSERT_EQ(LoggedEntries().size(), 1u);
        EXPECT_EQ(LoggedEntries()[0].message, kAlreadyPending);
        EXPECT_EQ(LoggedEntries()[0].file, "Runtime/Utilities/UserAuthorizationManager");
        EXPECT_EQ(LoggedEntries()[0].mode, 1);
        second->Release();
    }
    // The refused calls must neither replace nor extend the modes of the request that is waiting.
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), kWebCam);
    EXPECT_FALSE(first->IsFinished());

    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(manager.HasUserAuthorization(kWebCam));
    // The microphone request was dropped and not queued, so granting the first request does not
    // bring it along.
    EXPECT_FALSE(manager.HasUserAuthorization(kMicrophone));
    EXPECT_TRUE(first->IsFinished());
    first->Release();
}

TEST_F(UserAuthorizationTest, ReplyWithNothingPendingChangesNothing)
{
    UserAuthorizationManager manager;
    // Even a positive reply must leave the authorised modes alone when no request is waiting for
    // it.
    manager.ReplyToUserAuthorizationRequest(true, true);
    EXPECT_EQ(manager.GetAuthorisedModes(), 3u);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0u);
    EXPECT_FALSE(manager.IsRequestPending());
}

TEST_F(UserAuthorizationTest, ResumedScriptMayAskAgainAndTheEndedRequestStaysDone)
{
    UserAuthorizationManager manager;
    AsyncOperation* first = manager.RequestUserAuthorization(kWebCam);
    Waiter waiter;
    // Makes Resume ask for the microphone from inside the reply to the webcam request.
    waiter.requestAgainOn = &manager;
    Wait(*first, waiter);

    LogCapture log;
    // The manager has to clear its pending state before it resumes the script. Otherwise the
    // nested request would be refused as already pending, or its state would be wiped when the
    // outer reply finished.
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_EQ(log.CountMessages(kAlreadyPending), 0u);
    ASSERT_NE(waiter.secondRequest, nullptr);
    EXPECT_TRUE(manager.IsRequestPending());
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), kMicrophone);
    EXPECT_FALSE(waiter.secondRequest->IsFinished());
    // The first request was answered; the new one must not make it look unfinished.
    EXPECT_TRUE(first->IsFinished());

    // This reply belongs to the nested request, which is now the pending one. Each operation has
    // its own caller's reference, so both are released.
    manager.ReplyToUserAuthorizationRequest(false, false);
    EXPECT_TRUE(waiter.secondRequest->IsFinished());
    waiter.secondRequest->Release();
    first->Release();
}

TEST_F(UserAuthorizationTest, DialogLivesWhileTheRequestIsPending)
{
    TestScriptHost host;
    // The dialog is a script component looked up by class name, so the class must be registered
    // before the manager can attach it.
    Object& script = host.AddScript("UserAuthorizationDialog", host.AddClass("UserAuthorizationDialog"));
    UserAuthorizationManager manager;
    // With no request pending the call returns null and creates nothing, as the count of zero
    // shows.
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(GameObjectCount(), 0u);

    AsyncOperation* operation = manager.RequestUserAuthorization(kWebCam);
    Component* component = manager.GetAuthorizationDialog();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetClassID(), CLASS_MonoBehaviour);
    EXPECT_EQ(static_cast<TestBehaviour*>(component)->script, &script);
    GameObject* dialog = component->GetGameObjectPtr();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(manager.GetAuthorizationDialogID(), dialog->GetInstanceID());
    EXPECT_STREQ(dialog->GetName(), "");
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_EQ(ComponentNames(*dialog),
              (std::vector<std::string>{"Transform", "UserAuthorizationDialog (Script)"}));

    // Later GUI passes find the same dialog; one destroyed behind the manager's back is made again.
    EXPECT_EQ(manager.GetAuthorizationDialog(), component);
    // This destroys the component along with its game object, so the component pointer must not be
    // used afterwards.
    DestroyObjectChecked(dialog);
    Component* again = manager.GetAuthorizationDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GameObjectCount(), 1u);
    // The ID is kept because the object is about to be destroyed; IsAlive can still be asked about
    // an ID when a pointer would dangle.
    const InstanceID dialogID = again->GetGameObjectPtr()->GetInstanceID();

    manager.ReplyToUserAuthorizationRequest(false, false);
    EXPECT_TRUE(IsAlive(dialogID)) << "the dialog goes on the next GUI pass";
    // This call does the destroying: with the request gone it removes the leftover dialog, resets
    // the stored ID to 0 and returns null. The call after it finds nothing left to remove.
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_FALSE(IsAlive(dialogID));
    EXPECT_EQ(manager.GetAuthorizationDialogID(), 0);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    operation->Release();
}

TEST_F(UserAuthorizationTest, DialogWithoutItsScriptAnswersNull)
{
    UserAuthorizationManager manager;
    AsyncOperation* operation = manager.RequestUserAuthorization(kWebCam);
    LogCapture log;
    // No script host is set up here, so the class is unknown and the component cannot be added.
    // The game object itself has been created by then.
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(log.CountMessages("Can't add component because class 'UserAuthorizationDialog' doesn't exist!"),
              1u);
    // The bare dialog is kept, so the failure is not logged on every GUI pass.
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(GameObjectCount(), 1u);
    manager.ReplyToUserAuthorizationRequest(true, false);
    // Cleaning up must work for a dialog that has no script component as well, or the bare object
    // would stay behind.
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(GameObjectCount(), 0u);
    operation->Release();
}

// A platform that asks the user itself.
struct Prompt
{
    std::vector<uint32_t> asked;
    UserAuthorizationManager* answerAtOnce = nullptr;
    bool answer = false;
};

// With answerAtOnce set, the reply is given before RequestUserAuthorization has returned to its
// caller.
void AskUser(uint32_t modes, void* userData)
{
    Prompt& prompt = *static_cast<Prompt*>(userData);
    prompt.asked.push_back(modes);
    if (prompt.answerAtOnce != nullptr)
        prompt.answerAtOnce->ReplyToUserAuthorizationRequest(prompt.answer, false);
}

TEST_F(UserAuthorizationTest, InstalledPromptAsksTheUserInsteadOfTheDialog)
{
    TestScriptHost host;
    // The dialog script is registered on purpose: the null dialog below then comes from the prompt
    // being installed and not from a missing class.
    host.AddScript("UserAuthorizationDialog", host.AddClass("UserAuthorizationDialog"));
    UserAuthorizationManager manager;
    Prompt prompt;
    manager.SetAuthorizationPrompt(&AskUser, &prompt);

    // Answered later, from the platform's event handling.
    AsyncOperation* later = manager.RequestUserAuthorization(kWebCam);
    EXPECT_EQ(prompt.asked, std::vector<uint32_t>{kWebCam});
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(GameObjectCount(), 0u);
    EXPECT_FALSE(later->IsFinished());
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(later->IsFinished());
    later->Release();

    // Answered at once: the caller gets a done operation and the only reference.
    prompt.answerAtOnce = &manager;
    prompt.answer = false;
    // The request must be recorded as pending before the prompt is called. A reply arriving with
    // nothing pending changes nothing, and the operation would then stay unfinished.
    AsyncOperation* atOnce = manager.RequestUserAuthorization(kMicrophone);
    EXPECT_EQ(prompt.asked, (std::vector<uint32_t>{kWebCam, kMicrophone}));
    EXPECT_TRUE(atOnce->IsFinished());
    EXPECT_EQ(atOnce->GetRetainCount(), 1);
    EXPECT_FALSE(manager.HasUserAuthorization(kMicrophone));
    EXPECT_FALSE(manager.IsRequestPending());
    atOnce->Release();

    // Granted modes are not asked about again.
    AsyncOperation* granted = manager.RequestUserAuthorization(kWebCam);
    // The webcam was granted by the earlier reply, so the list of questions stays at two.
    EXPECT_EQ(prompt.asked.size(), 2u);
    granted->Release();

    manager.SetAuthorizationPrompt(nullptr, nullptr);
    // The microphone was refused before, but a refusal is not remembered: the modes can be
    // requested again, and without a prompt the dialog takes over.
    AsyncOperation* unasked = manager.RequestUserAuthorization(kMicrophone);
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_NE(manager.GetAuthorizationDialog(), nullptr);
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    unasked->Release();
}

TEST_F(UserAuthorizationTest, ManagerGoneWhileRequestPendingLeavesTheCallerADoneOperation)
{
    AsyncOperation* operation = nullptr;
    Waiter waiter;
    {
        // The inner scope destroys the manager while its request is still pending. The waiter is
        // declared outside it because Cleanup writes to the waiter during that destruction.
        UserAuthorizationManager manager;
        operation = manager.RequestUserAuthorization(kWebCam);
        Wait(*operation, waiter);
    }
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_EQ(operation->GetRetainCount(), 1);
    // Destroying the manager finishes the operation and drops the manager's reference. The script
    // is not resumed, but its user data is still released.
    EXPECT_EQ(waiter.resumed, 0);
    EXPECT_EQ(waiter.cleanedUp, 1);
    operation->Release();
}

TEST_F(UserAuthorizationTest, OneManagerForTheProcess)
{
    // This instance is shared by the whole process, so the test only reads it; a request or grant
    // made here would carry over into other tests.
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    EXPECT_EQ(&manager, &GetUserAuthorizationManager());
    EXPECT_TRUE(manager.HasUserAuthorization(3u));
    EXPECT_FALSE(manager.IsRequestPending());
}
} // namespace
