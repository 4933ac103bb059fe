/*
 * Reads a 3DS file with Read3ds into a MeshModel, loads each material's texture, copies every
 * mesh's expanded vertex arrays into static vertex buffers and draws them with glDrawArrays. Load
 * first calls Release, so a reload deletes the earlier buffers and textures before the model is
 * replaced. Upload and Release make GL calls only while a video surface and the buffer entry
 * points exist. Draw skips any mesh whose placed box the camera's frustum reports as wholly
 * outside, and binds the texture of the mesh's materialId.
 */
#include "models/Object3ds.h"

#include "core/Managers.h"
#include "models/mesh/Model3dsReader.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "util/FileBytes.h"
#include "util/StartupFailure.h"
#include "util/Utils.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <iostream>

namespace {

Vector3 ToVector3(const MeshVector& v)
{
    return Vector3(v.x, v.y, v.z);
}

// Both are needed: after StartupFailure::QuitSdl there is no surface, and without the extension
// loaded the buffer functions are null.
bool GlContextAlive()
{
    return SDL_GetVideoSurface() != nullptr && glGenBuffersARB != nullptr;
}

// Leaves the new buffer bound to GL_ARRAY_BUFFER_ARB; Upload unbinds once after the last mesh.
GLuint UploadArray(const std::vector<float>& values)
{
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(values.size() * sizeof(float)), values.data(),
                    GL_STATIC_DRAW_ARB);
    return buffer;
}

} // namespace

Object3ds::~Object3ds()
{
    Release();
}

void Object3ds::Load(const char* textureDirectory, const char* fileName, bool swapAxes)
{
    // Done before the model is reset, while the old buffers and textures can still be deleted.
    Release();
    model = MeshModel{};
    const std::string name = fileName ? fileName : "";
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadFileBytes(name.c_str(), bytes, why)) {
        char message[255];
        std::snprintf(message, sizeof message, "Unable to find the file: %s!", name.c_str());
        std::cout << message << std::endl;
        StartupFailure::QuitSdl();
        // A zero box at the origin; buffers stay empty, so Draw draws nothing.
        placement.SetModelBox(Vector3(0, 0, 0), Vector3(0, 0, 0));
        return;
    }
    Model3dsReadResult result = Read3ds(bytes.data(), bytes.size(), name, swapAxes, model);
    for (const std::string& message : result.messages)
        std::cout << message << std::endl;
    if (result.failed) {
        StartupFailure::QuitSdl();
        placement.SetModelBox(Vector3(0, 0, 0), Vector3(0, 0, 0));
        return;
    }

    const std::string directory = textureDirectory ? textureDirectory : "";
    // One entry per material, so materialId indexes it directly; entries stay 0 for materials
    // without a texture file.
    textures.assign(model.materials.size(), 0);
    for (size_t i = 0; i < model.materials.size(); ++i) {
        MeshMaterial& material = model.materials[i];
        if (!material.textureFile.empty()) {
            const std::string path = directory + material.textureFile;
            textures[i] = Managers::utils ? Managers::utils->LoadTexture(path.c_str()) : 0;
            std::cout << path << std::endl;
        }
        // Each material's textureId becomes its own index, for example 2 for the third material.
        material.textureId = static_cast<int>(i);
    }
    shaderProgram = Managers::shaderManager ? Managers::shaderManager->GetShader(SHADER_DIRECTIONAL_PER_PIXEL) : nullptr;
    Upload();
    placement.SetModelBox(ToVector3(model.boundsMin), ToVector3(model.boundsMax));
}

void Object3ds::Upload()
{
    if (!GlContextAlive())
        return;
    // One MeshBuffers per object, including empty meshes, so buffers[i] always matches
    // model.objects[i].
    buffers.resize(model.objects.size());
    for (size_t i = 0; i < model.objects.size(); ++i) {
        const Mesh3dsArrays arrays = ExpandMesh3ds(model.objects[i]);
        MeshBuffers& mesh = buffers[i];
        mesh.vertexCount = arrays.vertexCount;
        // An empty mesh keeps zero buffer names, and Draw skips it by this count.
        if (arrays.vertexCount == 0)
            continue;
        mesh.positions = UploadArray(arrays.positions);
        mesh.normals = UploadArray(arrays.normals);
        if (!arrays.texCoords.empty())
            mesh.texCoords = UploadArray(arrays.texCoords);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void Object3ds::Release()
{
    if (GlContextAlive()) {
        for (MeshBuffers& mesh : buffers) {
            // Zero names, such as a missing texCoords buffer, are ignored by glDeleteBuffers.
            const GLuint names[3] = {mesh.positions, mesh.normals, mesh.texCoords};
            glDeleteBuffersARB(3, names);
        }
        for (GLuint texture : textures)
            if (texture != 0)
                glDeleteTextures(1, &texture);
    }
    buffers.clear();
    textures.clear();
}

void Object3ds::Draw(bool textured)
{
    // Without a camera, no mesh is culled.
    const Camera* camera = Managers::camera;
    glPushMatrix();
    placement.Apply();
    glDisable(GL_CULL_FACE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);

    for (size_t i = 0; i < buffers.size() && i < model.objects.size(); ++i) {
        const MeshObject& mesh = model.objects[i];
        const MeshBuffers& meshBuffers = buffers[i];
        if (meshBuffers.vertexCount == 0)
            continue;
        // The mesh's own box is placed, not the model's, so each mesh is culled on its own. A box
        // that lies only partly outside is still drawn.
        const WorldBox box = placement.Place(ToVector3(mesh.boundsMin), ToVector3(mesh.boundsMax));
        if (camera
            && camera->GetFrustum().BoxVisibility(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z)
                   == Frustum::BOX_OUTSIDE)
            continue;

        glBindBufferARB(GL_ARRAY_BUFFER_ARB, meshBuffers.positions);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, meshBuffers.normals);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        // Read3ds keeps materialId inside the materials of a textured mesh.
        if (textured && mesh.hasTexture && meshBuffers.texCoords != 0
            && static_cast<size_t>(mesh.materialId) < textures.size()) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(mesh.materialId)]);
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, meshBuffers.texCoords);
            glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
            glDrawArrays(GL_TRIANGLES, 0, meshBuffers.vertexCount);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        } else {
            // Untextured, whatever an earlier mesh or the 2D overlay left
            // bound. Switched off rather than bound to texture 0: the shader
            // of the shadow-mapped pass samples unit 0 either way, and texture
            // 0 would give it black where the pass's white texture is bound.
            if (textured)
                glDisable(GL_TEXTURE_2D);
            glDrawArrays(GL_TRIANGLES, 0, meshBuffers.vertexCount);
        }
    }

    // Unbound so that later client-array pointers are read as memory addresses rather than as
    // offsets into this buffer.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPopMatrix();
}
