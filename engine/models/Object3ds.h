#pragma once

#include "mesh/MeshModel.h"
#include "mesh/Model3dsReader.h"
#include "../scene/ObjectPlacement.h"

#include <GL/glew.h>
#include <string>
#include <vector>

class Frustum;
class Shader;

// A 3D object drawn from a 3DS model: every mesh sits in static vertex buffer
// objects, expanded per face corner and grouped by material, and is drawn
// with one glDrawArrays per material when its placed box is in the view it is
// culled against. Placed by a position, a scale and a turn about the y axis.
class Object3ds {
public:
    Object3ds() = default;
    ~Object3ds();
    Object3ds(const Object3ds&) = delete;
    Object3ds& operator=(const Object3ds&) = delete;

    // Reads the file into the model (printing the reader's messages on
    // stdout), loads each material's texture from textureDirectory followed
    // directly by its file name (no separator is added) and prints that path,
    // uploads the meshes and places the model's box. A file that cannot be
    // read or is not a valid 3DS file prints why and shuts SDL down; the
    // object then keeps an empty model that draws nothing.
    void Load(const char* textureDirectory, const char* fileName, bool swapAxes);
    // Draws the meshes but those whose placed box lies outside `cullAgainst`
    // (none left out when it is null), each face in its material: textured
    // faces in white under their picture, the others in the material's
    // diffuse colour (white without a material or a colour). With textured
    // false no texture state is touched and every face takes its colour.
    // Face culling is left disabled; the current colour is left white.
    void Draw(bool textured, const Frustum* cullAgainst = nullptr);

    void SetPosition(float x, float y, float z) { placement.SetPosition(Vector3(x, y, z)); }
    const Vector3& GetPosition() const { return placement.position; }
    void SetScale(float x, float y, float z) { placement.SetScale(Vector3(x, y, z)); }
    const Vector3& GetScale() const { return placement.scale; }
    // Degrees about the y axis.
    void SetRotationAngle(float degrees) { placement.SetRotationAngle(degrees); }
    float GetRotationAngle() const { return placement.angle; }

    // Position, scale, turn and the world box around the placed model box,
    // updated by Load and by every setter.
    ObjectPlacement& Placement() { return placement; }
    const ObjectPlacement& Placement() const { return placement; }

    const MeshModel& Model() const { return model; }
    // The texture of each material (0 without a texture file or when it
    // failed to load).
    const std::vector<GLuint>& Textures() const { return textures; }
    // Built-in shader 4 (per-pixel directional lighting), kept for the
    // object's users; Draw does not bind it.
    Shader* GetShaderProgram() const { return shaderProgram; }

private:
    // The buffers of one mesh: positions, normals and, when a material of
    // it is textured, texture coordinates, vertexCount corners each; drawn
    // in ranges of one material.
    struct MeshBuffers {
        GLuint positions = 0, normals = 0, texCoords = 0;
        int vertexCount = 0;
        std::vector<Mesh3dsRange> ranges;
    };

    void Upload();
    // The current colour for an untextured range of the material (white
    // for none or one without a colour).
    void SetMaterialColour(int materialId) const;
    // Deletes the buffers and textures while the GL context they belong to
    // still exists; after it ended they are gone with it.
    void Release();

    MeshModel model;
    std::vector<GLuint> textures;
    std::vector<MeshBuffers> buffers;
    Shader* shaderProgram = nullptr;
    ObjectPlacement placement;
};
