#pragma once
// The case host's screen services (HalvoCases.ScreenHost): the platform's screen manager made, read and
// removed for a case. Registered once, after the runtime started.

void RegisterScreenHostServices();
