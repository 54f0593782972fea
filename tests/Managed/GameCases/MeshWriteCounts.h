#pragma once
// Counted mesh writes for game cases: the Mesh channel setters (and the calls that rebuild a channel)
// are registered again over counting forwarders, so a case can check that a kit uploads only what changed.
// The managed face is HalvoCases.MeshWrites (MeshWrites.cs).
//
// Install once per process, after the engine's internal calls are registered and before any case calls a
// Mesh member: the runtime binds an extern method on its first call, so later calls keep their binding.

void InstallMeshWriteCounts();
