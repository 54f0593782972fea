#pragma once
// The legacy particle components for the engine-file seeds: a file "particles" of game objects whose
// emitter, animator, renderer and world collider hold NaN, huge and negative fields, the loader's and
// the frame update's hostile cases.

#include <vector>

class DataFolderWriter;
class Object;

extern const char* const kParticleSeedFile;
void AddParticleSeedObjects(DataFolderWriter& writer, std::vector<Object*>& made);
