#pragma once
// The case host's particle services (HalvoCases.ParticleHost): an emitter's emission bounds set and its
// particles counted, which scripts cannot do themselves. Registered once, after the runtime started.

void RegisterParticleHostServices();
