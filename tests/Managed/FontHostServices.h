#pragma once
// The case host's font services (HalvoCases.FontHost): dynamic fonts on DejaVu Sans (with a device texture
// limit of 4096 while they live) and bitmap fonts made for a case, their texture sizes read natively, and
// all of them destroyed. Registered once, after the runtime started.

void RegisterFontHostServices();
// Destroys what the services made (the host's tear-down).
void DestroyHostFonts();
