#pragma once
// The abstract bases of the engine's singleton managers. GlobalGameManager is the base of the managers
// of the whole run (manager-table slots 0 to 17), LevelGameManager of those that belong to a level
// (slots 18 to 22). The per-frame hooks let the player loop drive the physics and network managers
// without knowing their classes; the defaults do nothing.
//
// Ownership: managers are objects of the object model, created by class id and destroyed through it;
// the manager table only points at them, and a manager's destructor empties its own slots.

#include "Runtime/BaseClasses/BaseObject.h"

class Ray;

class GameManager : public Object
{
public:
    explicit GameManager(MemoryLabel label) : Object(label) {}
    // Clears every manager-table slot that holds this manager.
    ~GameManager() override;

    int GetClassID() const override;

    // Once per frame at the first fixed step, before the behaviours' FixedUpdate.
    virtual void WriteBodyPosesToTransforms();
    // After LateUpdate, in frames rendered on a valid graphics device.
    virtual void PreRenderUpdate();
    // Every fixed step, after FixedUpdate and the fixed animation step.
    virtual void SimulateFixedStep();
    // Once per frame, after the fixed-step loop.
    virtual void InterpolateBodies();
    // During a level load, after the previous level's objects were destroyed.
    virtual void RecreateScene();
    // Whether anything blocks the ray within maxDistance (may be +infinity) on the layers in layerMask.
    virtual bool RaycastAny(const Ray& ray, float maxDistance, int layerMask);
    // Once per frame, before the fixed-step loop, while the time scale is about zero.
    virtual void RefreshScene();
    // In the quit sequence, once scripts were told of the quit.
    virtual void ResetNetworkState();
    // Once per frame, after Update and the animation update.
    virtual void NetworkUpdate();

    // No fields of its own.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_GameManager; }
    static const char* GetClassStringStatic() { return "GameManager"; }
};

class GlobalGameManager : public GameManager
{
public:
    explicit GlobalGameManager(MemoryLabel label) : GameManager(label) {}

    int GetClassID() const override;
    // The name of the object's class, so each manager is named after itself.
    const char* GetName() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // No fields of its own; its type-tree node is "Base" of type "GlobalGameManager".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_GlobalGameManager; }
    static const char* GetClassStringStatic() { return "GlobalGameManager"; }
};

class LevelGameManager : public GameManager
{
public:
    explicit LevelGameManager(MemoryLabel label) : GameManager(label) {}

    int GetClassID() const override;
    const char* GetName() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // No fields of its own; its type-tree node is "Base" of type "GameManager" (not "LevelGameManager").
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_LevelGameManager; }
    static const char* GetClassStringStatic() { return "LevelGameManager"; }
};

// No fields of their own: each passes the transfer on to its base.
template <class TransferFunction> inline void GameManager::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}

template <class TransferFunction> inline void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    GameManager::Transfer(transfer);
}

template <class TransferFunction> inline void LevelGameManager::Transfer(TransferFunction& transfer)
{
    GameManager::Transfer(transfer);
}

// The manager in a manager-table slot, null when the slot is empty (or outside 0 to 22, logged).
GameManager* GetGameManager(int slot);

// Abstract classes: their factories yield no object. Each registers its missing base first.
void RegisterClass_GameManager();
void RegisterClass_GlobalGameManager();
void RegisterClass_LevelGameManager();
