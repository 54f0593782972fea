#pragma once
// The operation behind a script's asset-bundle creation request: when it is done it names the bundle it
// loaded by instance id (0 for none). The bundle loaders derive from it.

#include "Runtime/Misc/AsyncOperation.h"

class AssetBundleCreateOperation : public AsyncOperation
{
public:
    // 0 until the bundle is loaded, and for a load that failed.
    virtual InstanceID GetAssetBundleInstanceID() = 0;

protected:
    ~AssetBundleCreateOperation() override = default;
};
