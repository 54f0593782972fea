#pragma once
// Class registration for the test suites: the registry is global to the process, so every fixture that
// needs classes goes through RegisterTestClasses instead of driving the registry by hand.

#include <initializer_list>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

// One entry of a suite's class list, in either of the registry's two forms.
struct TestClass
{
    // A register function, called directly (in list order, before the stored callbacks run); it registers
    // its bases itself or relies on an earlier entry having done so.
    TestClass(ClassCallbackFunction registerNow) : registerClass(registerNow) {}
    // The class's callbacks, stored as start-up stores them: the registry runs the register callbacks in
    // ascending class id, the others at the stage asked for.
    TestClass(int id, ClassCallbackFunction registerCallback,
              ClassCallbackFunction initializeCallback = nullptr,
              ClassCallbackFunction postInitializeCallback = nullptr,
              ClassCallbackFunction cleanupCallback = nullptr)
        : classID(id), registerClass(registerCallback), initialize(initializeCallback),
          postInitialize(postInitializeCallback), cleanup(cleanupCallback)
    {
    }

    int classID = -1; // -1: a direct register function
    ClassCallbackFunction registerClass = nullptr;
    ClassCallbackFunction initialize = nullptr;
    ClassCallbackFunction postInitialize = nullptr;
    ClassCallbackFunction cleanup = nullptr;
};

enum class ClassStage
{
    kRegistered,      // Object::InitializeAllClasses
    kInitialized,     // then Object::CallClassInitializers
    kPostInitialized, // then Object::CallClassPostInitializers
};

// Registers the listed classes (with the player's maximum class id) and builds the registry, running each
// entry and class initializer at most once per process so that any fixture may call it: a later call adds
// what is new and builds the derivation table again, and a class id given other callbacks than before, or a
// class registered before its base, fails the test.
void RegisterTestClasses(std::initializer_list<TestClass> classes,
                         ClassStage stage = ClassStage::kRegistered);
// The same for a list put together at run time.
void RegisterTestClassList(const std::vector<TestClass>& classes, ClassStage stage);
