/*
 * Constructing these globals puts their addresses in the registered list, from which messages and
 * notifications are later numbered. Each definition fixes the name used as key, the option bits
 * that decide who can receive the message, and the type its data carries. The objects are not
 * const because numbering writes messageIndex into them. Indexes follow byte-wise name order, not
 * the order here: ForceRecreateCollider sorts before the names starting with On, while
 * SetLightmapIndex and then ShiftLightmapIndex come after them.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/BaseClasses/ClassIDs.h"

// The engine's built-in messages. Definition order within this file is construction order, which is
// the order of the registered list.

MessageIdentifier kTriggerEnter("OnTriggerEnter", MessageIdentifier::OptionScripts, CLASS_Collider);
// A class id as parameter type means that the data word holds an object pointer, as
// MessageData::SetObject stores it.
MessageIdentifier kTriggerExit("OnTriggerExit", MessageIdentifier::OptionScripts, CLASS_Collider);
MessageIdentifier kTriggerStay("OnTriggerStay", MessageIdentifier::OptionScripts, CLASS_Collider);
// The collision messages carry a pointer to a record that is not an Object, so receivers read it
// with GetPointer() and not GetObject().
MessageIdentifier kCollisionEnter("OnCollisionEnter", MessageIdentifier::OptionScripts,
                                  ParameterTypeCollision);
MessageIdentifier kCollisionExit("OnCollisionExit", MessageIdentifier::OptionScripts, ParameterTypeCollision);
MessageIdentifier kCollisionStay("OnCollisionStay", MessageIdentifier::OptionScripts, ParameterTypeCollision);
// The float travels as its bit pattern: 1.0f is stored as 0x3F800000, so GetInt() would give
// 1065353216 and only GetFloat() restores the value.
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::OptionScripts, ParameterTypeFloat);
// Without the scripts bit a general dispatcher does not receive the message; it reaches only
// classes that register a callback for it or inherit one.
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::OptionNone, ParameterTypeInt);
MessageIdentifier kParticleCollision("OnParticleCollision", MessageIdentifier::OptionScripts,
                                     CLASS_GameObject);
// The four mesh messages carry no data and are separate names, so a class needs a callback for
// each one it wants to react to.
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", MessageIdentifier::OptionNone,
                                         ParameterTypeNone);
MessageIdentifier kDidModifyMeshDelete("OnDidModifyMeshDelete", MessageIdentifier::OptionNone,
                                       ParameterTypeNone);
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", MessageIdentifier::OptionNone,
                                       ParameterTypeNone);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::OptionNone, ParameterTypeNone);
MessageIdentifier kLayersChanged("OnLayersChanged", MessageIdentifier::OptionNone, ParameterTypeNone);
// The notification bit keeps this message out of the numbered table, so it cannot be sent through
// MessageHandler. CollectMessageIdentifiers returns it only when asked for notifications.
MessageIdentifier kDestroyedComponent("OnDestroyedComponent", MessageIdentifier::OptionNotification,
                                      ParameterTypeNone);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::OptionNone, CLASS_Component);
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::OptionScripts, ParameterTypeNone);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::OptionScripts, ParameterTypeNone);
// The two bits combine to 1 | 4 = 5: script dispatchers receive the message, but disabled
// behaviours are left out. The three camera messages below use the same pair.
MessageIdentifier kWillRenderObject("OnWillRenderObject",
                                    MessageIdentifier::OptionScripts | MessageIdentifier::OptionSkipDisabled,
                                    ParameterTypeNone);
MessageIdentifier kPreCull("OnPreCull",
                           MessageIdentifier::OptionScripts | MessageIdentifier::OptionSkipDisabled,
                           ParameterTypeNone);
MessageIdentifier kPostRender("OnPostRender",
                              MessageIdentifier::OptionScripts | MessageIdentifier::OptionSkipDisabled,
                              ParameterTypeNone);
MessageIdentifier kPreRender("OnPreRender",
                             MessageIdentifier::OptionScripts | MessageIdentifier::OptionSkipDisabled,
                             ParameterTypeNone);
// The pointer for this type sits in the extra word and the data word is 0, so receivers need
// GetExtraPointer(); GetPointer() would give null.
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::OptionScripts,
                                         ParameterTypeControllerColliderHit);
// Root motion uses two names: this one reaches scripts without data, while the next carries a
// typed record and goes only to registered callbacks.
MessageIdentifier kAnimatorMove("OnAnimatorMove", MessageIdentifier::OptionScripts, ParameterTypeNone);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::OptionNone,
                                       ParameterTypeAnimatorMoveBuiltin);
MessageIdentifier kAnimatorIK("OnAnimatorIK", MessageIdentifier::OptionScripts, ParameterTypeInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::OptionNone,
                                         ParameterTypeNone);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", MessageIdentifier::OptionScripts,
                                      ParameterTypeInt);
// The data is a plain int; the last argument names the type the script side takes instead. A
// second definition of the same name must repeat both, or collecting logs a conflict.
MessageIdentifier kServerInitialized("OnServerInitialized", MessageIdentifier::OptionScripts,
                                     ParameterTypeInt, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", MessageIdentifier::OptionScripts, ParameterTypeInt,
                                   "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", MessageIdentifier::OptionScripts,
                                     ParameterTypeNone);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::OptionScripts,
                                      ParameterTypeInt, "NetworkPlayer");
// The int stands for a different script type here than in the player messages, although the native
// parameter type is the same.
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::OptionScripts,
                                          ParameterTypeInt, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", MessageIdentifier::OptionScripts, ParameterTypeInt,
                                   "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer",
                                                 MessageIdentifier::OptionScripts, ParameterTypeInt,
                                                 "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer",
                                                MessageIdentifier::OptionScripts, ParameterTypeInt,
                                                "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", MessageIdentifier::OptionScripts,
                                     ParameterTypeInt, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::OptionScripts, ParameterTypeInt);
// SetBool stores exactly 0 or 1 in the data word, and GetBool() takes any nonzero value as true.
MessageIdentifier kApplicationPause("OnApplicationPause", MessageIdentifier::OptionScripts,
                                    ParameterTypeBool);
MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::OptionScripts,
                                    ParameterTypeBool);
MessageIdentifier kApplicationQuit("OnApplicationQuit", MessageIdentifier::OptionScripts, ParameterTypeNone);
MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::OptionScripts, ParameterTypeInt,
                                  "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", MessageIdentifier::OptionScripts, ParameterTypeInt);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", MessageIdentifier::OptionNone,
                                               ParameterTypeNone);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", MessageIdentifier::OptionNone, ParameterTypeNone);
MessageIdentifier kDidModifyAnimationClipDelete("OnDidModifyAnimationClipDelete",
                                                MessageIdentifier::OptionNone, ParameterTypeNone);
// The data word points at three floats. Options value 4 lacks the scripts bit, so ReachesScripts()
// answers false for this message.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::OptionSkipDisabled,
                                     ParameterTypeVelocityChange);

// The count is written by hand and must change with each definition added or removed above. It
// covers this list only; identifiers constructed elsewhere join the registered list without being
// counted.
int GetBuiltinMessageIdentifierCount()
{
    return 47;
}
