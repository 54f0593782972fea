#pragma once
// Installs the scripting host's side of legacy animation: the clip event call into script behaviours and
// the binder's script-behaviour lookups. Called with the behaviour host's installation.

void InstallAnimationScripting();
