#pragma once
// System services the engine asks of its platform layer, answered from Linux.

int GetProcessorCount();
