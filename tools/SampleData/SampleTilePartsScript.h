#pragma once
// Writes the sample level's tile map, sprite batch, their sheet and the map's data asset (SampleTileParts.h)
// with their script fields, which the sample script SampleTileParts fills from the shared description.
// Runs after the sample's script objects (their MonoManager and the game script assets are in made).

#include <vector>

class DataFolderWriter;
class Object;

// False (logged) when a class, script asset or shader is missing or the fields could not be filled.
bool AddSampleTileParts(DataFolderWriter& writer, std::vector<Object*>& made);
// Lets go of the instances the fields are written from; before the runtime stops.
void ReleaseSampleTileParts();
