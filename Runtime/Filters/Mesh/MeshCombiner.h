#pragma once
// Merging meshes into one: every valid instance's whole vertex range is appended (positions, normals and
// tangents transformed by its matrix when asked; missing channels filled with defaults; skin rebased onto
// the concatenated bind poses), then its submesh's triangles are appended, either all into one submesh or
// one submesh per instance. Indices are 16-bit, so a combination of more than 65535 vertices is refused.
// Main thread only (script call).

#include <cstddef>

#include "core-math/Matrix4x4.h"

class Mesh;

struct CombineInstance
{
    // May be null.
    Mesh* mesh;
    int subMeshIndex;
    Matrix4x4f transform;
};

// Problems are logged: an unreadable target or source changes nothing; null instances and bad submesh
// indices are skipped with a warning.
void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                   bool useTransforms);
