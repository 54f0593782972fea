#pragma once
// The scripting side of the native-to-script message queue (PlatformMessageQueue.h): turns a queued
// argument into a managed object and calls the named method on the game object found by name or path.
// Main thread, with the runtime started and the engine assembly loaded.

#include "PlatformDependent/Linux/PlatformMessageQueue.h"

typedef struct _MonoObject MonoObject;

// 2 -> boxed System.Int32, 3 -> boxed System.Single, 4 -> string (empty when its bytes do not convert),
// 5 -> object[] of the boxed elements; anything else, and every value below the tenth nested level, null.
MonoObject* BoxSendMessageArgument(const SendMessageValue& value);
// Finds the target like GameObject.Find and sends the message; a missing object or a message no script
// receives prints its console line and the message is dropped.
void DeliverQueuedSendMessage(const SendMessageQueueEntry& entry);
// Installs DeliverQueuedSendMessage as the queue's delivery hook.
void InstallSendMessageDelivery();
