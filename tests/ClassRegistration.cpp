/*
 * Drives the process-wide class registry for test fixtures so that overlapping class lists can be
 * given again and again, each call adding what is new. A call notes which ids already have
 * records, takes in its entries, builds the registry, reports classes left without a base, then
 * runs the initializer stages up to the one asked for. One static RegistryState carries the
 * results of earlier calls into later ones and is not reset, so what a call does depends on the
 * calls before it in the process.
 */
#include "tests/ClassRegistration.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
struct RegistryState
{
    bool maximumSet = false;
    // Direct entries carry no class id, so the function pointer itself is what marks them as done.
    std::set<ClassCallbackFunction> calledDirectly;
    std::map<int, TestClass> stored; // by class id
    ClassStage reached = ClassStage::kRegistered;
    bool built = false;
};

RegistryState& State()
{
    static RegistryState state;
    return state;
}

// Runs one initializer stage. If no earlier call reached it, callAll covers the whole registry,
// the new classes included; otherwise only the added entries' callbacks run. With reached at
// kInitialized and kPostInitialized asked, new classes get their initializer one by one, then the
// post-initializers run for all.
void RunStage(ClassStage which, void (*callAll)(), ClassCallbackFunction TestClass::*callback,
              ClassStage asked, ClassStage reached, const std::vector<TestClass>& added)
{
    if (asked < which)
        return;
    if (reached < which)
    {
        callAll();
        return;
    }
    for (const TestClass& entry : added)
        if (entry.*callback != nullptr)
            (entry.*callback)();
}

bool SameCallbacks(const TestClass& a, const TestClass& b)
{
    return a.registerClass == b.registerClass && a.initialize == b.initialize &&
           a.postInitialize == b.postInitialize && a.cleanup == b.cleanup;
}
} // namespace

void RegisterTestClasses(std::initializer_list<TestClass> classes, ClassStage stage)
{
    RegisterTestClassList(std::vector<TestClass>(classes), stage);
}

void RegisterTestClassList(const std::vector<TestClass>& classes, ClassStage stage)
{
    RegistryState& state = State();
    if (!state.maximumSet)
    {
        RegisterMaximumClassID(kMaximumPlayerClassID);
        state.maximumSet = true;
    }

    // Taken before any entry runs, so the base check below blames only classes this call
    // registered; an orphan reported once does not fail every later fixture.
    std::vector<bool> registeredBefore(kMaximumPlayerClassID);
    for (int classID = 0; classID < kMaximumPlayerClassID; ++classID)
        registeredBefore[classID] = Object::ClassIDToRecord(classID) != nullptr;

    bool added = false;
    std::vector<TestClass> addedCallbacks;
    for (const TestClass& entry : classes)
    {
        if (entry.classID < 0)
        {
            if (entry.registerClass != nullptr && state.calledDirectly.insert(entry.registerClass).second)
            {
                entry.registerClass();
                added = true;
            }
            continue;
        }
        std::map<int, TestClass>::const_iterator present = state.stored.find(entry.classID);
        if (present != state.stored.end())
        {
            if (!SameCallbacks(present->second, entry))
                ADD_FAILURE() << "Class id " << entry.classID
                              << " is given other callbacks than an earlier registration gave it.";
            // A known id keeps its first callbacks, whether or not the new ones match.
            continue;
        }
        Object::RegisterClassCallbacks(entry.classID, entry.registerClass, entry.initialize,
                                       entry.postInitialize, entry.cleanup);
        state.stored.emplace(entry.classID, entry);
        addedCallbacks.push_back(entry);
        added = true;
    }

    // Building again after additions gives the new classes their derivation bits.
    if (added || !state.built)
    {
        Object::InitializeAllClasses();
        state.built = true;
    }
    // A record keeps the base it found when it was made: a class registered before its base never gets one.
    for (int classID = 1; classID < kMaximumPlayerClassID; ++classID)
    {
        // Counting starts at 1 because id 0 is Object, the root, which has no base.
        const ClassRecord* record = Object::ClassIDToRecord(classID);
        if (!registeredBefore[classID] && record != nullptr && record->base == nullptr)
            ADD_FAILURE() << "Class " << record->className << " (" << classID
                          << ") was registered before its base class.";
    }

    // Initializers run once: the first call that asks runs them all, later ones only those of new classes.
    std::sort(addedCallbacks.begin(), addedCallbacks.end(),
              [](const TestClass& a, const TestClass& b) { return a.classID < b.classID; });
    // Both stages compare with the level earlier calls reached, so state.reached must not change
    // until both have run.
    RunStage(ClassStage::kInitialized, &Object::CallClassInitializers, &TestClass::initialize, stage,
             state.reached, addedCallbacks);
    RunStage(ClassStage::kPostInitialized, &Object::CallClassPostInitializers, &TestClass::postInitialize,
             stage, state.reached, addedCallbacks);
    // The maximum keeps a later call that asks for less from lowering the level, which would run
    // every initializer again.
    state.reached = std::max(state.reached, stage);
}
