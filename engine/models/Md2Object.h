#pragma once

#include "mesh/MeshModel.h"
#include "../scene/ObjectPlacement.h"

#include <GL/glew.h>

// A key-frame animated 3D object drawn from an MD2 model: every frame one
// mesh, played by time with linear interpolation towards the next frame of
// the current animation, placed by a position, a scale and a turn about the
// y axis. Its world box is the current frame's box placed the same way.
class Md2Object {
public:
    Md2Object() = default;
    Md2Object(const Md2Object&) = delete;
    Md2Object& operator=(const Md2Object&) = delete;

    // Reads the model (ReadMd2) and loads the skin picture, when one is
    // named, with LoadTexture. A file that cannot be opened or read prints
    // the reader's message on stderr, shuts SDL down and leaves an empty
    // model that draws nothing.
    void Load(const char* fileName, const char* skinFile);

    // One frame of the animation at the time SDL_GetTicks gives.
    void Draw(bool textured);
    // The same at `nowMilliseconds`: advances the frame when a frame's time
    // has passed since the last change and draws the current frame moved
    // towards the next by the fraction of that time, its normals turned the
    // same way. With textured false no texture state is touched.
    void Draw(bool textured, float nowMilliseconds);
    // The time step of Draw alone: returns the fraction of a frame's time
    // passed since the last change, held to [0, 1] (1 when it advances the
    // frame). The first call starts the clock: it gives 0.
    float FrameTimer(float nowMilliseconds);

    // The frame drawn now and the one it moves towards, both inside the
    // model's meshes: a model without animations stays on its first frame.
    int CurrentFrame() const;
    int NextFrame() const;

    // Restarts animation `index` (taken modulo the animation count) at its
    // start frame; nothing without animations.
    void SetAnimation(int index);
    // Frames per second (5 at first).
    void SetAnimationSpeed(float framesPerSecond) { animationSpeed = framesPerSecond; }
    float GetAnimationSpeed() const { return animationSpeed; }

    void SetPosition(float x, float y, float z) { placement.SetPosition(Vector3(x, y, z)); }
    const Vector3& GetPosition() const { return placement.position; }
    void SetScale(float x, float y, float z) { placement.SetScale(Vector3(x, y, z)); }
    // Degrees about the y axis.
    void SetRotationAngle(float degrees) { placement.SetRotationAngle(degrees); }
    float GetRotationAngle() const { return placement.angle; }

    // Position, scale, turn and the world box around the current frame's
    // placed box, updated by Load, by every setter and at each frame change.
    ObjectPlacement& Placement() { return placement; }
    const ObjectPlacement& Placement() const { return placement; }

    // The triangles of one frame.
    unsigned GetPolygonCount() const;
    // The current frame's model-space box.
    const MeshVector& FrameBoundsMin() const;
    const MeshVector& FrameBoundsMax() const;

    MeshModel model;
    GLuint texture = 0;       // the skin; 0 without one or when it failed to load
    float elapsed = 0.0f;     // milliseconds since the last frame change, as last measured
    float lastTime = 0.0f;    // milliseconds, time of the last frame change (or of the first draw)
    float halfDepth = 0.0f;   // half the z extent of the meshes

private:
    void FollowFrame();

    float animationSpeed = 5.0f;
    bool timerStarted = false; // FrameTimer has been called
    ObjectPlacement placement;
};
