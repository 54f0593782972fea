#pragma once
// The class list of the player build: stores the registration callbacks (and the initialize,
// post-initialize and cleanup callbacks where a class has them) of every engine class, before
// Object::InitializeAllClasses runs them. Main thread, once per engine start.

enum
{
    // The highest class id a player may use, plus one.
    kMaximumPlayerClassID = 221,
};

// Calls RegisterMaximumClassID, then stores every class's callbacks in a fixed order; classes are
// only registered when Object::InitializeAllClasses runs the stored callbacks.
void RegisterAllEngineClasses();

// The number of classes RegisterAllEngineClasses stores callbacks for.
int GetRegisteredPlayerClassCount();
// The class id whose callbacks were stored index-th (from 0), -1 outside the count.
int GetRegisteredPlayerClassID(int index);
