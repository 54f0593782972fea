/*
 * Carries one permission request at a time from the call that starts it to the reply that ends it.
 * RequestUserAuthorization records the modes and creates an operation that manager and caller
 * share. The question reaches the user through an installed prompt, or else through a dialog
 * object that GetAuthorizationDialog makes when asked. ReplyToUserAuthorizationRequest adds the
 * granted bits, clears the request and then runs whatever waited on the operation.
 */
#include "Runtime/Misc/UserAuthorizationManager.h"

#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The dialog is hidden from the hierarchy.
const int kDialogHideFlags = 1;
} // namespace

bool UserAuthorizationManager::UserAuthorizationManagerOperation::IsFinished()
{
    // The manager pointer is tested first because the reply and the destructor both set it to null
    // to detach the operation.
    return m_Manager == nullptr || m_Manager->m_RequestedModes == 0;
}

UserAuthorizationManager::UserAuthorizationManager()
    : m_AuthorisedModes(kInitiallyAuthorisedModes), m_RequestedModes(0), m_PendingOperation(nullptr),
      m_Dialog(0), m_Prompt(nullptr), m_PromptUserData(nullptr)
{
}

UserAuthorizationManager::~UserAuthorizationManager()
{
    if (m_PendingOperation != nullptr)
    {
        // The caller may hold its reference longer than the manager lives, so the operation is
        // detached before release; otherwise IsFinished would read a destroyed manager. The
        // continuation is dropped, not run.
        UserAuthorizationManagerOperation* operation = m_PendingOperation;
        m_PendingOperation = nullptr;
        operation->m_Manager = nullptr;
        operation->DropContinuation();
        operation->Release();
    }
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(uint32_t modes)
{
    if (m_PendingOperation != nullptr)
    {
        LogMessage("A RequestUserAuthorization is already pending.", 0,
                   "Runtime/Utilities/UserAuthorizationManager", 69, kLogModeError);
        return new UserAuthorizationManagerErrorOperation();
    }
    // Modes of 0 also count as granted, so a request that gets past here has at least one bit set,
    // and m_RequestedModes == 0 can stand for no request.
    if (HasUserAuthorization(modes))
        return new UserAuthorizationManagerErrorOperation();

    m_RequestedModes = modes;
    m_PendingOperation = new UserAuthorizationManagerOperation(*this);
    // One reference stays with the manager until the answer, the other goes to the caller.
    m_PendingOperation->Retain();
    // Copied before the prompt runs, because the prompt may reply at once. That clears
    // m_PendingOperation and releases the manager's reference, while the caller's reference keeps
    // the operation alive.
    AsyncOperation* answer = m_PendingOperation;
    if (m_Prompt != nullptr)
        m_Prompt(modes, m_PromptUserData);
    return answer;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool remember)
{
    (void)remember;
    // Bits are only added: with 3 authorised and 4 requested, a grant gives 7 and a refusal leaves
    // 3. This must come before the requested modes are cleared.
    if (granted)
        m_AuthorisedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (m_PendingOperation == nullptr)
        return;
    // Leave the idle state before the waiting script runs, so it may ask again at once.
    UserAuthorizationManagerOperation* operation = m_PendingOperation;
    m_PendingOperation = nullptr;
    operation->m_Manager = nullptr;
    operation->RunContinuation();
    operation->Release();
}

Halvo::Component* UserAuthorizationManager::GetAuthorizationDialog()
{
    // The dialog is remembered by instance ID and looked up on each call, so no pointer to it is
    // kept between passes.
    Halvo::GameObject* dialog =
        m_Dialog != 0 ? DynamicObjectCast<Halvo::GameObject>(Object::FindObjectByID(m_Dialog)) : nullptr;
    if (m_RequestedModes == 0 || m_Prompt != nullptr)
    {
        m_Dialog = 0;
        if (dialog != nullptr)
            DestroyObjectChecked(dialog);
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = CreateGameObject(std::string(), "Transform", "UserAuthorizationDialog",
                                  static_cast<const char*>(nullptr));
        if (dialog == nullptr)
        {
            m_Dialog = 0;
            return nullptr;
        }
        m_Dialog = dialog->GetInstanceID();
        dialog->SetHideFlags(kDialogHideFlags);
    }
    return dialog->FindComponentOfExactClass(CLASS_MonoBehaviour);
}

void UserAuthorizationManager::SetAuthorizationPrompt(AuthorizationPrompt prompt, void* userData)
{
    m_Prompt = prompt;
    m_PromptUserData = userData;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    // Never destroyed: a request may still be pending when the process ends, and its operation must not
    // be released after the memory manager is gone.
    alignas(UserAuthorizationManager) static unsigned char storage[sizeof(UserAuthorizationManager)];
    // Placement new into static storage, reached through a plain pointer, means no destructor is
    // registered to run at exit.
    static UserAuthorizationManager* manager = new (storage) UserAuthorizationManager();
    return *manager;
}
