#pragma once
// Host services for the game's script cases (HalvoCases.GameHost): a loopback web server, the downloads'
// completion, the recorded URLs, the service-call trace and the web-view page.

// Once per process, after the runtime started.
void RegisterGameHostServices();
// Stops the server and the trace and forgets web views and URLs.
void StopGameHostServices();
