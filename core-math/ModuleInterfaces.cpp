/*
 * Keeps the two module pointers in file-local statics that start null; setting the manager again
 * replaces the earlier pointer.
 */
#include "core-math/ModuleInterfaces.h"

namespace
{
INavMeshManager* s_NavMeshManager = nullptr;
IHeightSource* s_HeightSource = nullptr;
} // namespace

INavMeshManager* GetNavMeshManagerInterface()
{
    return s_NavMeshManager;
}

void SetNavMeshManagerInterface(INavMeshManager* manager)
{
    s_NavMeshManager = manager;
}

IHeightSource* GetHeightSourceInterface()
{
    return s_HeightSource;
}
