#pragma once
// The managed classes and methods that native code uses again and again, looked up once after every
// assembly load instead of by name on each use. A null entry means the class or method is absent, and
// its readers skip their work. Filled by MonoManager::SetupCommonClasses; emptied when the manager is
// made, at the start of every reload and when a reload fails. Main thread only.

typedef struct _MonoClass MonoClass;
typedef struct _MonoException MonoException;
struct ScriptingMethod;
class MonoManager;

struct CommonScriptingClasses
{
    MonoClass* monoBehaviour;
    MonoClass* component;
    MonoClass* scriptableObject;
    MonoClass* vector2;
    MonoClass* vector3;
    MonoClass* vector4;
    MonoClass* rect;
    MonoClass* rectOffset;
    MonoClass* quaternion;
    MonoClass* matrix4x4;
    MonoClass* bounds;
    MonoClass* resolution;
    MonoClass* particle;
    MonoClass* color;
    MonoClass* color32;
    MonoClass* raycastHit;
    MonoClass* animationState;
    MonoClass* collider;
    MonoClass* camera;
    MonoClass* renderTexture;
    MonoClass* layerMask;
    MonoClass* serializeField;
    MonoClass* enumClass;
    MonoClass* iEnumerator;
    MonoClass* systemObject;
    MonoClass* uInt16;
    MonoClass* uInt32;
    MonoClass* int16;
    MonoClass* multicastDelegate;
    MonoClass* byte;
    MonoClass* int_32;
    MonoClass* systemString;
    MonoClass* floatSingle;
    MonoClass* floatDouble;
    MonoClass* waitForSeconds;
    MonoClass* waitForFixedUpdate;
    MonoClass* waitForEndOfFrame;
    MonoClass* characterInfo;
    ScriptingMethod* invokeFontTextureRebuildCallback;
    MonoClass* assetBundleCreateRequest;
    MonoClass* www;
    MonoClass* mesh;
    MonoClass* coroutine;
    MonoClass* collision;
    MonoClass* contactPoint;
    MonoClass* controllerColliderHit;
    MonoClass* event;
    MonoClass* engineObject;
    MonoClass* hideInInspector;
    MonoClass* serializePrivateVariables;
    MonoClass* rpc;
    MonoClass* hostData;
    MonoClass* bitStream;
    MonoClass* networkPlayer;
    MonoClass* networkViewID;
    MonoClass* networkMessageInfo;
    MonoClass* guiStyle;
    MonoClass* animationCurve;
    MonoClass* keyframe;
    MonoClass* boneWeight;
    ScriptingMethod* invokeMember;
    ScriptingMethod* invokeStatic;
    ScriptingMethod* getRequiredComponents;
    ScriptingMethod* checkIsEditorScript;
    ScriptingMethod* extractStackTrace;
    ScriptingMethod* extractStringFromExceptionInternal;
    ScriptingMethod* postprocessStacktrace;
    ScriptingMethod* callLogCallback;
    ScriptingMethod* iEnumeratorMoveNext;
    ScriptingMethod* iEnumeratorCurrent;
    ScriptingMethod* iDisposableDispose;
    ScriptingMethod* beginGUI;
    ScriptingMethod* endGUI;
    ScriptingMethod* callGUIWindowDelegate;
    ScriptingMethod* cullAllTerrains;
    ScriptingMethod* cullAllTerrainsShadowCaster;
    MonoClass* detailPrototype;
    MonoClass* treePrototype;
    MonoClass* treeInstance;
    MonoClass* splatPrototype;
    MonoClass* animationEvent;
    MonoClass* assetBundleRequest;
    MonoClass* asyncOperation;
    MonoClass* cacheIndex;
    MonoClass* cachedFile;
    MonoClass* event2;
    MonoClass* imageEffectOpaque;
    MonoClass* imageEffectTransformsToLDR;
    ScriptingMethod* makeMasterEventCurrent;
    // Direct entry points of the GUI pass brackets (each run of OnGUI calls both): a call through one skips
    // the runtime's invoke-wrapper look-up and argument boxing. Owned by the domain; null when not made.
    void (*beginGUIThunk)(int skinMode, int instanceID, int useGUILayout, MonoException** exception);
    void (*endGUIThunk)(int layoutType, MonoException** exception);
    // The same for making the master event current, which every input event does.
    void (*makeMasterEventCurrentThunk)(MonoException** exception);
    ScriptingMethod* doSendMouseEvents;
    MonoClass* gradient;
    MonoClass* gradientColorKey;
    MonoClass* gradientAlphaKey;
    MonoClass* animatorStateInfo;
    MonoClass* animatorTransitionInfo;
    MonoClass* animationInfo;
    MonoClass* floatSingleArray;
    MonoClass* gameCenterPlatform;
    MonoClass* gcScoreData;
    MonoClass* gcAchievementData;
    MonoClass* gcAchievementDescriptionData;
    MonoClass* gcUserProfileData;
};

// Every entry null.
void ClearCommonScriptingClasses(CommonScriptingClasses& common);
// Fills every entry through the manager's caches, logging each missing class or method of the kinds
// that report (a missing entry does not stop the others).
void FillCommonScriptingClasses(CommonScriptingClasses& common, MonoManager& manager);

// The engine class of that name (namespace HalvoEngine) through the manager's type cache; a miss logs
// "Unable to find type HalvoEngine.<name>". Null without a manager.
MonoClass* GetCommonEngineClass(const char* className);
// Any method of that name (instance or static, base classes searched); a miss logs
// "Unable to find method <method> in <class>". Null without a manager.
ScriptingMethod* GetCommonMethod(const char* nameSpace, const char* className, const char* methodName);
