#pragma once
// The record of which protected devices the user allowed scripts to use, the one request that may be
// waiting for the user's answer, and the hidden dialog game object whose script asks the user.
// When the platform asks the user itself, it installs a prompt; the dialog is then never made.
//
// Threading: main thread only (scripts and the GUI pass). Operations handed out are reference counted
// (AsyncOperation.h): the caller receives one reference and releases it.

#include <cstdint>

#include "Runtime/Misc/AsyncOperation.h"

namespace Halvo
{
class Component;
} // namespace Halvo

class UserAuthorizationManager
{
public:
    // Bits 0 and 1, the kinds the managed API defines, count as granted from the start.
    enum : uint32_t
    {
        kInitiallyAuthorisedModes = 3,
    };

    // The request waiting for the user's answer; done once the answer came.
    class UserAuthorizationManagerOperation : public AsyncOperation
    {
    public:
        explicit UserAuthorizationManagerOperation(UserAuthorizationManager& manager) : m_Manager(&manager) {}
        bool IsFinished() override;
        float ReadProgress() override { return 0.0f; }

    private:
        friend class UserAuthorizationManager;
        // Null once the request ended, so a later request does not make it look unfinished again.
        UserAuthorizationManager* m_Manager;
    };

    // What a refused or needless request answers: done from the start.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsFinished() override { return true; }
        float ReadProgress() override { return 0.0f; }
    };

    // Asks the user about the modes of a request that just began; the answer comes (now or later, on the
    // main thread) through ReplyToUserAuthorizationRequest.
    typedef void (*AuthorizationPrompt)(uint32_t requestedModes, void* userData);

    UserAuthorizationManager();
    UserAuthorizationManager(const UserAuthorizationManager&) = delete;
    UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;
    // Ends a pending request (its operation reports done) and drops the manager's reference.
    ~UserAuthorizationManager();

    // Never null; the caller owns the one reference it receives.
    AsyncOperation* RequestUserAuthorization(uint32_t modes);
    // remember is accepted and not used: answers last for the life of the process.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember);
    bool HasUserAuthorization(uint32_t modes) const { return (m_AuthorisedModes & modes) == modes; }
    uint32_t GetUserAuthorizationRequestMode() const { return m_RequestedModes; }
    uint32_t GetAuthorisedModes() const { return m_AuthorisedModes; }
    bool IsRequestPending() const { return m_PendingOperation != nullptr; }
    InstanceID GetAuthorizationDialogID() const { return m_Dialog; }

    // For each GUI pass: while a request is pending, the dialog's script component (class 114), making
    // the dialog when it is missing; once no request is pending, destroys the dialog and answers null.
    // Null too when the dialog has no script component or a prompt is installed. Valid until the next call.
    Halvo::Component* GetAuthorizationDialog();

    // Null removes it; the user data must outlive the installation.
    void SetAuthorizationPrompt(AuthorizationPrompt prompt, void* userData);

private:
    uint32_t m_AuthorisedModes;
    uint32_t m_RequestedModes;
    UserAuthorizationManagerOperation* m_PendingOperation;
    InstanceID m_Dialog;

    AuthorizationPrompt m_Prompt;
    void* m_PromptUserData;
};

// The process's one manager; made on first use and kept until the process ends.
UserAuthorizationManager& GetUserAuthorizationManager();
