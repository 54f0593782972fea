#pragma once
// The script update passes run as one managed loop each (HalvoEngine.BehaviourPassRunner): the engine's
// update lists stay the truth, and the managed copy is told of every join (through the managers' runner
// hook) and every leave or change of instance (by the behaviours). A manager that ever holds a node of
// another kind walks its own lists from then on, and so does a pass entered again from inside itself.
//
// Main thread only.

typedef struct _MonoImage MonoImage;
class MonoBehaviour;

// Finds the loop in the engine image and installs it as the managers' pass runner; the behaviours already
// in the lists join its copy in their order. Without the loop the managers walk their lists. The managed
// coroutine steps (Coroutine.h) come and go with it.
void InstallScriptPassRunner(MonoImage* engineImage);
// Drops the managed copy and the runner; the managers walk their lists again.
void UninstallScriptPassRunner();
bool IsScriptPassRunnerInstalled();

// The behaviour's nodes left their lists (every node it had in one).
void LeaveScriptPasses(MonoBehaviour& behaviour);
// The behaviour's instance changed (or went) while its nodes stayed in their lists.
void RetargetScriptPasses(MonoBehaviour& behaviour);
