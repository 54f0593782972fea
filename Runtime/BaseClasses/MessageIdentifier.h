#pragma once
// Messages that engine code sends to components: a MessageIdentifier names the message (also the script
// method name) and says what its MessageData carries. Identifiers are global objects; constructing one
// appends it to the list of registered identifiers (MessageHandler.h), from which start-up numbers the
// messages (MessageHandler::BuildMessageTable) and the notification manager numbers the notifications.
//
// Threading: main thread only; identifiers are constructed during static initialisation and numbered at
// start-up before any message is sent. Names are not copied: they must outlive the identifier (literals).

#include <cstdint>
#include <cstring>

class Object;

// What a message's data carries besides "nothing" (0) and "an object of class id N" (N).
enum MessageParameterType
{
    ParameterTypeNone = 0,
    ParameterTypeInt = 100000,
    ParameterTypeBool = 100001,
    ParameterTypeFloat = 100002,
    ParameterTypeControllerColliderHit = 100003, // pointer in the extra word, data word 0
    ParameterTypeCollision = 100004,             // pointer in the data word
    ParameterTypeVelocityChange = 100005,        // pointer to three floats in the data word
    ParameterTypeAnimatorMoveBuiltin = 100006,
};

// The record sent with a message: parameter type, data word, extra word. The words are pointer-sized so
// that a pointer fits; senders fill only what the message's type needs and leave the rest zero.
struct MessageData
{
    int type;
    intptr_t data;
    intptr_t extra;

    MessageData() : type(0), data(0), extra(0) {}
    MessageData(int type_, intptr_t data_, intptr_t extra_) : type(type_), data(data_), extra(extra_) {}

    void SetInt(int value)
    {
        type = ParameterTypeInt;
        data = value;
    }
    void SetBool(bool value)
    {
        type = ParameterTypeBool;
        data = value ? 1 : 0;
    }
    void SetFloat(float value)
    {
        type = ParameterTypeFloat;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        data = static_cast<intptr_t>(bits);
    }
    // An object of the given class (or a class derived from it).
    void SetObject(Object* object, int classID)
    {
        type = classID;
        data = reinterpret_cast<intptr_t>(object);
    }
    // A record of one of the pseudo types (collision, velocity, root motion) in the data word.
    void SetPointer(const void* pointer, int parameterType)
    {
        type = parameterType;
        data = reinterpret_cast<intptr_t>(pointer);
    }
    // The controller hit travels in the extra word with the data word 0.
    void SetControllerColliderHit(const void* hit)
    {
        type = ParameterTypeControllerColliderHit;
        data = 0;
        extra = reinterpret_cast<intptr_t>(hit);
    }

    int GetInt() const { return static_cast<int>(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        const uint32_t bits = static_cast<uint32_t>(data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
    void* GetPointer() const { return reinterpret_cast<void*>(data); }
    void* GetExtraPointer() const { return reinterpret_cast<void*>(extra); }
};

class MessageIdentifier
{
public:
    enum Options
    {
        OptionNone = 0,
        OptionScripts = 1,      // classes with a general dispatcher (script behaviours) receive it
        OptionNotification = 2, // delivered by the notification manager, not through the message tables
        OptionSkipDisabled = 4, // the script dispatcher leaves disabled behaviours out
    };

    // Registers the identifier (appends it to GetRegisteredMessageIdentifiers); index -1 until numbered.
    // A null name is taken as "".
    MessageIdentifier(const char* name, int options = OptionNone, int parameterType = ParameterTypeNone,
                      const char* scriptParameterTypeName = nullptr);
    // An unnamed, unregistered entry (message tables): index -1, parameter type 0, options 1.
    MessageIdentifier();
    // Copies are plain values: they are never registered.
    MessageIdentifier(const MessageIdentifier& other) = default;
    MessageIdentifier& operator=(const MessageIdentifier& other) = default;
    // Leaves the registered list so that it never points at a dead identifier.
    ~MessageIdentifier();

    bool IsNotification() const { return (options & OptionNotification) != 0; }
    bool ReachesScripts() const { return (options & OptionScripts) != 0; }

    const char* name;
    const char* scriptParameterTypeName; // null when the script side takes the plain type
    int messageIndex;                    // -1 until numbered
    int parameterType;
    int options;
};

// Number of built-in identifiers; referencing it also links them in.
int GetBuiltinMessageIdentifierCount();

// The built-in messages, in construction order.
extern MessageIdentifier kTriggerEnter;
extern MessageIdentifier kTriggerExit;
extern MessageIdentifier kTriggerStay;
extern MessageIdentifier kCollisionEnter;
extern MessageIdentifier kCollisionExit;
extern MessageIdentifier kCollisionStay;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kParticleCollision;
extern MessageIdentifier kDidModifyMeshValidity;
extern MessageIdentifier kDidModifyMeshDelete;
extern MessageIdentifier kDidModifyMeshBounds;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kDestroyedComponent;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kWillRenderObject;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kAnimatorMove;
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kFailedToConnect;
extern MessageIdentifier kFailedToConnectToMasterServer;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kApplicationPause;
extern MessageIdentifier kApplicationFocus;
extern MessageIdentifier kApplicationQuit;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kSetLightmapIndex;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidModifyAnimationClipDelete;
extern MessageIdentifier kDidVelocityChange;
