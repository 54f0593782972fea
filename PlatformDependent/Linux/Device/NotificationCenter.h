#pragma once
// The window system's default notification centre: observers register for a notification's name and are
// called, in the order they registered, when one of that name is posted, with the object it was posted
// with. An observer may add or remove observers (itself too) while a post is being delivered: those removed
// are not called any more, those added hear the next post. Main thread only.

#include <string>

typedef void (*NotificationObserverFunction)(const std::string& name, const void* object, void* userData);

// Answers the observer's token (never 0) for RemoveNotificationObserver; 0, registering nothing, for an
// empty name or no function.
int AddNotificationObserver(const std::string& name, NotificationObserverFunction function, void* userData);
// Unknown tokens (0 among them) are ignored.
void RemoveNotificationObserver(int token);
void PostNotification(const std::string& name, const void* object);
// Tests: no observers left.
void RemoveAllNotificationObservers();
