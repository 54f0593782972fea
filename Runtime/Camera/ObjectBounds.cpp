/*
 * Finds the box of a game object from its renderer first and from its mesh filter's mesh second.
 * Both public functions try the sources in that order through the same two helpers, so they agree
 * on which source counts and differ in the space of the result. When neither source exists, the
 * output is still written, as a zero box, before false is returned.
 */
#include "Runtime/Camera/ObjectBounds.h"

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
Renderer* DrawingRenderer(Halvo::GameObject& gameObject)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentDerivedFrom(CLASS_Renderer));
    // An inactive object or a renderer with nothing to draw counts as no renderer, which sends the
    // callers on to the mesh filter.
    if (renderer == nullptr || !gameObject.IsActive() || !renderer->IsRenderable())
        return nullptr;
    return renderer;
}

Mesh* FilterMesh(Halvo::GameObject& gameObject)
{
    MeshFilter* filter = static_cast<MeshFilter*>(gameObject.FindComponentDerivedFrom(CLASS_MeshFilter));
    return filter != nullptr ? filter->GetSharedMesh() : nullptr;
}

void Zero(AABB& out)
{
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}
} // namespace

bool CalculateWorldBounds(Halvo::GameObject& gameObject, AABB& out)
{
    if (Renderer* renderer = DrawingRenderer(gameObject))
    {
        renderer->GetWorldAABB(out);
        return true;
    }
    if (Mesh* mesh = FilterMesh(gameObject))
    {
        Transform* transform = gameObject.QueryComponentExactType<Transform>();
        if (transform == nullptr)
            out = mesh->GetLocalAABB();
        else
            TransformAABB(mesh->GetLocalAABB(), transform->GetLocalToWorldMatrix(), out);
        return true;
    }
    Zero(out);
    return false;
}

bool GetObjectBoundsForCollider(Halvo::GameObject& gameObject, AABB& out)
{
    if (Renderer* renderer = DrawingRenderer(gameObject))
    {
        // The matrix and box read below are cached, so they must be refreshed first or a moved
        // object would give its old box.
        renderer->UpdateTransformInfoIfDirty();
        const RendererTransformInfo& info = renderer->GetTransformInfo();
        Transform* transform = gameObject.QueryComponentExactType<Transform>();
        if (transform == nullptr)
        {
            out = info.localAABB;
            return true;
        }
        const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
        Matrix4x4f toLocal;
        // The renderer's matrix need not equal the transform's, so the box goes to world space by
        // the first and back by the inverse of the second. Where the two match, the product is the
        // identity and the box stays as it is.
        MultiplyMatrices4x4(&worldToLocal, &info.worldMatrix, &toLocal);
        TransformAABB(info.localAABB, toLocal, out);
        return true;
    }
    if (Mesh* mesh = FilterMesh(gameObject))
    {
        out = mesh->GetLocalAABB();
        return true;
    }
    Zero(out);
    return false;
}
