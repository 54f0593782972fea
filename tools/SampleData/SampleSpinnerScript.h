#pragma once
// The spinner's script (SampleSpinner of the sample script assembly) on the spinner's object.

#include <vector>

#include "tools/SampleData/SampleScripts.h"

// The script object for the spinner: it joins the spinner's game object in made (a new object of its name
// when there is none).
ScriptObjectSpec SampleSpinnerObject(const std::vector<Object*>& made);
