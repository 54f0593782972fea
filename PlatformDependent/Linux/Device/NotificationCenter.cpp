/*
 * Keeps the observers in one list in registration order, each with a token from a rising counter.
 * A post copies the observers of its name, then looks up each token in the live list just before
 * calling it.
 */
#include "PlatformDependent/Linux/Device/NotificationCenter.h"

#include <vector>

namespace
{
struct Observer
{
    int token;
    std::string name;
    NotificationObserverFunction function;
    void* userData;
};

std::vector<Observer> s_Observers;
int s_NextToken = 1;

bool IsRegistered(int token)
{
    for (const Observer& observer : s_Observers)
        if (observer.token == token)
            return true;
    return false;
}
} // namespace

int AddNotificationObserver(const std::string& name, NotificationObserverFunction function, void* userData)
{
    if (name.empty() || function == nullptr)
        return 0;
    // The counter is not reset by RemoveAllNotificationObservers, so a token kept from before does
    // not match an observer added later.
    const int token = s_NextToken++;
    s_Observers.push_back(Observer{token, name, function, userData});
    return token;
}

void RemoveNotificationObserver(int token)
{
    for (size_t i = 0; i < s_Observers.size(); ++i)
    {
        if (s_Observers[i].token == token)
        {
            s_Observers.erase(s_Observers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void PostNotification(const std::string& name, const void* object)
{
    // Observers may change the list while they are called: the ones registered now are called, each only
    // while it is still registered.
    std::vector<Observer> called;
    // Copied because an observer that adds or removes others changes s_Observers, which would
    // invalidate a loop running over it.
    for (const Observer& observer : s_Observers)
        if (observer.name == name)
            called.push_back(observer);
    for (const Observer& observer : called)
        if (IsRegistered(observer.token))
            observer.function(name, object, observer.userData);
}

void RemoveAllNotificationObservers()
{
    s_Observers.clear();
}
