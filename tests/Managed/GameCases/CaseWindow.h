#pragma once
// HalvoCases.CaseWindow: the render window's size for game cases, so cameras measure the screen a case
// asks for (the host opens 768 x 1024). Once per process, after the runtime started.

void InstallCaseWindowCalls();
