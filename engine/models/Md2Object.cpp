#include "models/Md2Object.h"

#include "core/Managers.h"
#include "models/mesh/Md2Reader.h"
#include "util/FileBytes.h"
#include "util/StartupFailure.h"
#include "util/Utils.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace {
const MeshVector NO_BOUNDS{0, 0, 0};

Vector3 ToVector3(const MeshVector& v)
{
    return Vector3(v.x, v.y, v.z);
}

bool IsFrame(const MeshModel& model, int frame)
{
    return frame >= 0 && static_cast<size_t>(frame) < model.objects.size();
}
} // namespace

void Md2Object::Load(const char* fileName, const char* skinFile)
{
    const std::string name = fileName ? fileName : "";
    std::vector<uint8_t> bytes;
    std::string why;
    Md2ReadResult result;
    if (!ReadFileBytes(name.c_str(), bytes, why)) {
        char line[255];
        std::snprintf(line, sizeof line, "Unable to find the file: %s!", name.c_str());
        result.message = line;
        model = MeshModel();
    } else {
        result = ReadMd2(bytes.data(), bytes.size(), name, skinFile ? skinFile : "", model);
    }
    if (!result.ok) {
        // Nothing of the file is kept: the object draws nothing.
        std::cerr << result.message << std::endl;
        StartupFailure::QuitSdl();
        halfDepth = 0.0f;
        FollowFrame();
        return;
    }

    halfDepth = Md2HalfDepth(model);
    for (MeshMaterial& material : model.materials) {
        if (!material.textureFile.empty())
            texture = Managers::utils ? Managers::utils->LoadTexture(material.textureFile.c_str()) : 0;
        material.textureId = 1;
    }
    FollowFrame();
}

void Md2Object::Draw(bool textured)
{
    Draw(textured, static_cast<float>(SDL_GetTicks()));
}

int Md2Object::CurrentFrame() const
{
    return IsFrame(model, model.currentFrame) ? model.currentFrame : 0;
}

int Md2Object::NextFrame() const
{
    const int current = CurrentFrame();
    if (model.currentAnimation < 0 || static_cast<size_t>(model.currentAnimation) >= model.animations.size())
        return current;
    const Md2Animation& animation = model.animations[static_cast<size_t>(model.currentAnimation)];
    int next = animation.endFrame > 0 ? (current + 1) % animation.endFrame : 0;
    if (next == 0)
        next = animation.startFrame;
    // Frame names can put an animation's start outside the frames.
    return IsFrame(model, next) ? next : 0;
}

float Md2Object::FrameTimer(float nowMilliseconds)
{
    // The clock starts at the first call: a model first drawn long after the
    // program started shows its current frame, not a point far past it.
    if (!timerStarted) {
        timerStarted = true;
        lastTime = nowMilliseconds;
    }
    elapsed = nowMilliseconds - lastTime;
    const float msPerFrame = 1000.0f / animationSpeed;
    const float t = elapsed / msPerFrame;
    if (elapsed >= msPerFrame) {
        model.currentFrame = NextFrame();
        lastTime = nowMilliseconds;
        FollowFrame();
    }
    // Time that passed while the model was not drawn moves it one frame on,
    // never further than the next frame.
    return std::min(std::max(t, 0.0f), 1.0f);
}

void Md2Object::SetAnimation(int index)
{
    if (model.animationCount <= 0 || model.animations.empty())
        return;
    const int count = static_cast<int>(model.animations.size());
    index %= count;
    if (index < 0)
        index += count;
    model.currentAnimation = index;
    model.currentFrame = model.animations[static_cast<size_t>(index)].startFrame;
    FollowFrame();
}

void Md2Object::Draw(bool textured, float nowMilliseconds)
{
    // An empty model (a failed load leaves one, with SDL and the GL context
    // shut down) makes no GL call at all.
    if (model.objects.empty())
        return;
    glPushMatrix();
    placement.Apply();
    glColor3f(1.0f, 1.0f, 1.0f);

    // The meshes are taken before the timer may move to the next frame: the
    // call that advances draws at t of 1 or more.
    const MeshObject& current = model.objects[static_cast<size_t>(CurrentFrame())];
    const MeshObject& next = model.objects[static_cast<size_t>(NextFrame())];
    const MeshObject& first = model.objects[0];
    const float t = FrameTimer(nowMilliseconds);

    if (textured) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    }

    const size_t faceCount = std::min(first.faces.size(), static_cast<size_t>(std::max(current.faceCount, 0)));
    const bool hasTexCoords = !first.texVertices.empty();
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < faceCount; ++i) {
        const MeshFace& face = first.faces[i];
        for (int c = 0; c < 3; ++c) {
            const size_t v = static_cast<size_t>(face.vertexIndex[c]);
            const size_t uv = static_cast<size_t>(face.texCoordIndex[c]);
            // v counts from the skin's bottom row, t from its top row.
            if (hasTexCoords && uv < first.texVertices.size())
                glTexCoord2f(first.texVertices[uv].u, 1.0f - first.texVertices[uv].v);
            // The normal turns with the frame, as the vertex moves.
            const MeshVector& m = current.normals[v];
            const MeshVector& o = next.normals[v];
            float nx = m.x + t * (o.x - m.x), ny = m.y + t * (o.y - m.y), nz = m.z + t * (o.z - m.z);
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (length > 0.0f) {
                nx /= length;
                ny /= length;
                nz /= length;
            }
            glNormal3f(nx, ny, nz);
            const MeshVector& p = current.vertices[v];
            const MeshVector& q = next.vertices[v];
            glVertex3f(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
        }
    }
    glEnd();
    glPopMatrix();
}

unsigned Md2Object::GetPolygonCount() const
{
    return static_cast<unsigned>(std::max(model.drawVertexCount, 0)) / 3;
}

const MeshVector& Md2Object::FrameBoundsMin() const
{
    return model.objects.empty() ? NO_BOUNDS : model.objects[static_cast<size_t>(CurrentFrame())].boundsMin;
}

const MeshVector& Md2Object::FrameBoundsMax() const
{
    return model.objects.empty() ? NO_BOUNDS : model.objects[static_cast<size_t>(CurrentFrame())].boundsMax;
}

void Md2Object::FollowFrame()
{
    placement.SetModelBox(ToVector3(FrameBoundsMin()), ToVector3(FrameBoundsMax()));
}
