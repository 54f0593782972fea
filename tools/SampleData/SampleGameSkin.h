#pragma once
// The built-in GUI skin "GameSkin/GameSkin.guiskin": a script object of the engine's GUISkin class (its
// script "GUISkin" a built-in resource too) over the skin textures (SampleSkinTextures.h, which must be in
// made), with the styles' borders, paddings, text colours and the built-in font "Arial.ttf". Its fields are
// written from an instance made here, so the scripting runtime and the folder's MonoManager (in made) must
// be running.

#include <vector>

class DataFolderWriter;
class Object;

// False (logged) when the engine's skin class is missing or an object could not be made or added.
bool AddSampleGameSkin(DataFolderWriter& writer, std::vector<Object*>& made);
// Lets the stored instance go; before the scripting runtime stops.
void ReleaseSampleGameSkin();
