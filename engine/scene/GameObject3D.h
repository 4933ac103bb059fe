#pragma once

#include "ShadowVolume.h"
#include "Vector3.h"

#include <memory>
#include <vector>

class XmlModelObject;
class Md2Object;
class Object3ds;
struct ObjectPlacement;

// The kind of model object a GameObject3D holds.
enum GameObjectKind {
    KIND_XML_MODEL = 0,
    KIND_MD2 = 1,
    KIND_3DS = 2
};

// One object of the 3D scene: exactly one model object of one kind, and the
// flags the render passes read. Placement goes to whichever model object is
// held (Placement); the operations where the kinds differ switch on the kind.
class GameObject3D {
public:
    GameObject3D();
    ~GameObject3D();
    GameObject3D(const GameObject3D&) = delete;
    GameObject3D& operator=(const GameObject3D&) = delete;

    // Creates and loads an engine XML model object; the kind becomes
    // KIND_XML_MODEL.
    void LoadXmlModelObject(const char* fileName);
    // Creates and loads an MD2 model object with its skin picture (none when
    // skinFile is null or empty); the kind becomes KIND_MD2.
    void LoadMd2Object(const char* modelFile, const char* skinFile);
    // Creates and loads a 3DS model object (texture files are looked up in
    // textureDirectory, joined to their names without a separator); the kind
    // becomes KIND_3DS.
    void Load3dsObject(const char* textureDirectory, const char* fileName, bool swapAxes);

    // Draws the model; with textured false geometry only.
    void Draw(bool textured);
    // The same with an MD2 model's animation at this time.
    void Draw(bool textured, float nowMilliseconds);
    // The placement setters also mark the shadow volume for a rebuild. Before
    // a model is loaded they only do that, and the getters give the origin.
    void SetPosition(float x, float y, float z);
    const Vector3& GetPosition() const;
    void SetScale(float x, float y, float z);
    void SetRotationAngle(float degrees);
    // The world box of the placed model.
    const Vector3& GetBoundsMin() const;
    const Vector3& GetBoundsMax() const;
    unsigned GetPolygonCount() const;
    // The model's box and each sub-object's box as lines, untextured;
    // leaves 2D texturing off.
    void DrawBoundingBox() const;
    // Choose and pace the animation of an MD2 model; nothing for other kinds.
    void SetAnimation(int index);
    void SetAnimationSpeed(float framesPerSecond);

    // Rebuilds the shadow volume(s) when marked dirty, lit by light 1 of the
    // light manager ((0, 100, 0) without it), and clears the mark except for
    // an MD2 model, which rebuilds on every request but its very first.
    void UpdateShadowVolume();
    void UpdateShadowVolume(const Vector3& light);
    // Counts the volume(s) into the stencil buffer: front faces up and back
    // faces down, in one two-sided pass when the graphics core offers it,
    // else in two culled passes. Colour and depth writes are back on after.
    void RenderShadowVolume();
    // The volume(s) as plain untextured triangles.
    void DrawShadowVolume() const;
    // One volume per model, one per sub-object of a 3DS model (made by the
    // first build).
    const std::vector<ShadowVolume>& ShadowVolumes() const { return shadowVolumes; }

    GameObjectKind GetKind() const { return kind; }
    XmlModelObject* GetXmlModel() const { return xmlModel.get(); }
    Md2Object* GetMd2() const { return md2.get(); }
    Object3ds* Get3dsModel() const { return model3ds.get(); }
    // The placement of the model object held, whatever its kind; null before
    // one is loaded.
    ObjectPlacement* Placement();
    const ObjectPlacement* Placement() const;

    void SetCastsShadow(bool on) { castsShadow = on; }
    bool CastsShadow() const { return castsShadow; }
    void SetVisible(bool on) { visible = on; }
    bool IsVisible() const { return visible; }
    void SetShadowDirty(bool on) { shadowDirty = on; }
    bool IsShadowDirty() const { return shadowDirty; }
    void SetInFrustum(bool on) { inFrustum = on; }
    bool IsInFrustum() const { return inFrustum; }

private:
    std::unique_ptr<XmlModelObject> xmlModel;
    std::unique_ptr<Md2Object> md2;
    std::unique_ptr<Object3ds> model3ds;
    GameObjectKind kind = KIND_XML_MODEL;
    bool castsShadow = false;
    bool visible = true;
    bool shadowDirty = true;
    bool inFrustum = false;
    std::vector<ShadowVolume> shadowVolumes;
};
