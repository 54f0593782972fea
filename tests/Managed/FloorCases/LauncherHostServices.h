#pragma once
// What the start-up and menu cases need of their host: a loopback server answering each path with its own
// body (a configuration document, a picture of a given size), and the on-screen keyboard's appearance as
// the platform posts it. Main thread only.

void RegisterLauncherHostServices();
// Waits for the downloads and stops the server.
void StopLauncherHostServices();
