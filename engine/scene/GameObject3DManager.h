#pragma once

#include <memory>
#include <vector>

class GameObject3D;

// Owns the 3D objects of the scene and draws them every frame in insertion
// order, culled against the camera's view frustum.
class GameObject3DManager {
public:
    GameObject3DManager();
    ~GameObject3DManager();
    GameObject3DManager(const GameObject3DManager&) = delete;
    GameObject3DManager& operator=(const GameObject3DManager&) = delete;

    // Takes ownership and counts the object's polygons.
    void AddObject(GameObject3D* object);
    // The scene, lit: every visible object whose placed box is in the view,
    // with shadows when the graphics core has them switched on. MD2 objects
    // animate to SDL's clock. Drawn opaque, with normals kept at unit length
    // under any scale; leaves blending off and GL_NORMALIZE as it was.
    void Render();
    // The same with the clock given, in milliseconds since SDL started.
    void Render(unsigned nowMilliseconds);

    void SetShowShadowVolumes(bool on) { showShadowVolumes = on; }
    bool GetShowShadowVolumes() const { return showShadowVolumes; }
    void SetLightsChanged(bool on) { lightsChanged = on; }
    bool GetLightsChanged() const { return lightsChanged; }
    void SetShowBoundingBoxes(bool on) { showBoundingBoxes = on; }
    bool GetShowBoundingBoxes() const { return showBoundingBoxes; }
    unsigned GetPolygonCount() const { return polygonCount; }
    int GetObjectCount() const { return static_cast<int>(objects.size()); }
    GameObject3D* GetObject(int index) const;

    // inFrustum of the object = its world box is at least partly in the view.
    static void TestFrustum(GameObject3D& object);

private:
    void RenderWithoutShadows(float nowMilliseconds);
    // Light on the scene, then the casters' shadow volumes counted into the
    // stencil buffer and a darkening quad where it is not 0.
    void RenderStencilShadows(float nowMilliseconds);
    // Depth from light 1 into the graphics core's shadow texture, then the
    // scene from the camera through shader 12 comparing against it.
    void RenderShadowMapping(float nowMilliseconds);

    // 1 x 1 white texture bound on unit 0 under each object in the shadow-
    // mapped pass, so untextured objects sample white.
    unsigned whiteTexture = 0;
    bool reportedNoShadowLight = false;

    std::vector<std::unique_ptr<GameObject3D>> objects;
    bool showShadowVolumes = false;
    bool lightsChanged = false;
    bool showBoundingBoxes = false;
    unsigned polygonCount = 0;
};
