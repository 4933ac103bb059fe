#pragma once

#include "Particle.h"
#include "../scene/Vector3.h"

#include <GL/glew.h>
#include <memory>
#include <vector>

// A fixed pool of particles around an emitter position. Each particle starts
// with a random offset, velocity and life, moves under gravity and a constant
// force, fades with its life and is reborn when its life has run out. Drawn
// as point sprites or as camera-facing quads.
//
// Three optional settings, all off unless set:
// - back-to-front drawing: particles blended by alpha are drawn farthest
//   first, so the nearer ones cover the farther ones;
// - colour over life: the colour runs from a start to an end colour as the
//   life runs out, in place of the fixed colour and the fade;
// - size over life: a scale of the drawn size runs from a start to an end
//   value as the life runs out.
class ParticleEmitter {
public:
    // A range of start values on one axis (Emit and rebirth draw from it).
    struct SignedRange {
        int min, max;
        float divisor;
    };
    struct UnsignedRange {
        unsigned min, max;
        float divisor;
    };

    ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    void SetPosition(float x, float y, float z) { position = Vector3(x, y, z); }
    const Vector3& GetPosition() const { return position; }
    void SetForce(float x, float y, float z) { force = Vector3(x, y, z); }
    const Vector3& GetForce() const { return force; }
    // Gravity pulls down (-y) by g units per second squared.
    void SetGravity(float g) { gravity = Vector3(0.0f, -g, 0.0f); }
    void SetLifeRange(unsigned min, unsigned max);
    // The colour of every new or reborn particle.
    void SetColor(float r, float g, float b, float a);
    // Offset of new particles from the emitter on one axis.
    void SetSpawnRangeX(int min, int max, float divisor);
    void SetSpawnRangeY(int min, int max, float divisor);
    void SetSpawnRangeZ(int min, int max, float divisor);
    // Start velocity of new particles on one axis.
    void SetVelocityRangeX(unsigned min, unsigned max, float divisor);
    void SetVelocityRangeY(unsigned min, unsigned max, float divisor);
    void SetVelocityRangeZ(unsigned min, unsigned max, float divisor);
    // Sprite size in pixels at the camera's position.
    void SetPointSize(float size) { pointSize = size; }
    void SetFade(bool on) { fade = on; }
    // Quad size of new particles when point sprites are off.
    void SetParticleSize(float x, float y, float z) { particleSize = Vector3(x, y, z); }

    // Back to front: each frame, after the particles have moved, the ones that
    // blend by alpha (quads always; sprites with ParticleBlend) are drawn in
    // order of their depth along the view, farthest first, from the modelview
    // matrix current at Draw. Sprites and quads both face the screen, so this
    // is the order in which they cover each other. Additive sprites add up the
    // same in any order and are drawn in list order. Off: list order.
    void SetSortBackToFront(bool on) { sortBackToFront = on; }
    bool IsSortingBackToFront() const { return sortBackToFront; }
    // Colour over life: every frame, after the step, a particle's colour is
    // start * left + end * (1 - left), with `left` the part of its initial life
    // it has left (1 at birth, 0 when the life has run out). It replaces the
    // colour given by SetColor and the alpha of the fade; switched off, each
    // particle keeps its last colour until it is reborn. The first form sets
    // the colours and switches the setting on.
    void SetColorOverLife(float r0, float g0, float b0, float a0, float r1, float g1, float b1, float a1);
    void SetColorOverLife(bool on) { colorOverLife = on; }
    bool HasColorOverLife() const { return colorOverLife; }
    const float* GetStartColor() const { return startColor; }
    const float* GetEndColor() const { return endColor; }
    // Size over life: a scale that runs from `start` at birth to `end` when
    // the life has run out, as the colour above. Sprites: the drawn size in
    // pixels (the point size after the distance rule) times the scale, up to
    // the largest point size; quads: the quad's corner offsets times the
    // scale. The first form sets the scales and switches the setting on.
    void SetSizeOverLife(float start, float end);
    void SetSizeOverLife(bool on) { sizeOverLife = on; }
    bool HasSizeOverLife() const { return sizeOverLife; }
    float GetStartSize() const { return startSize; }
    float GetEndSize() const { return endSize; }
    // The scale of size over life for a particle with `left` of its life.
    float SizeScale(float left) const { return startSize * left + endSize * (1.0f - left); }

    // Creates `count` more particles and loads the texture (needs the GL
    // context). ParticleBlend: alpha blending instead of additive for sprites.
    void Emit(int count, const char* textureFile, bool pointSprites, bool particleBlend);
    // One frame: rebirth, integration by the frame time of Utils, drawing.
    void Draw();
    // The same frame with the frame time given, in seconds.
    void Draw(float frameTime);

    int GetParticleCount() const { return static_cast<int>(particles.size()); }
    const Particle& GetParticle(int index) const { return *particles[static_cast<size_t>(index)]; }
    GLuint GetTexture() const { return texture; }
    // The settings, as configured (axis 0, 1, 2 for x, y, z).
    const Vector3& GetGravity() const { return gravity; }
    unsigned GetLifeMin() const { return lifeMin; }
    unsigned GetLifeMax() const { return lifeMax; }
    const float* GetColor() const { return color; }
    const SignedRange& GetSpawnRange(int axis) const { return spawn[axis]; }
    const UnsignedRange& GetVelocityRange(int axis) const { return velocity[axis]; }
    float GetPointSize() const { return pointSize; }
    bool IsFading() const { return fade; }
    const Vector3& GetParticleSize() const { return particleSize; }
    bool UsesPointSprites() const { return pointSprites; }
    bool GetParticleBlend() const { return particleBlend; }
    // The smallest point size the sprites are given for this camera distance.
    float MinimumPointSize(float cameraDistance) const;

private:
    // A particle's place in the back-to-front order: its depth along the view
    // (eye-space z, negative in front of the camera) and its list index.
    struct DrawOrder {
        float depth;
        unsigned index;
    };

    void Spawn(Particle& particle) const;
    // Rebirth when its life has run out, one step of integration, then the
    // colour over life.
    void Advance(Particle& particle, float dt) const;
    // Steps every particle, then sorts drawOrder by the depth along the view
    // of `modelview`, farthest first (list order among equal depths).
    void AdvanceAndSort(float dt, const float modelview[16]);
    void DrawPointSprites(float dt);
    void DrawQuads(float dt);

    std::vector<std::unique_ptr<Particle>> particles;
    Vector3 position;
    float pointSize = 10.0f;
    bool fade = true;
    bool pointSprites = true;
    Vector3 gravity;
    Vector3 force;
    UnsignedRange velocity[3] = {{0, 0, 0.0f}, {0, 30, 1000.0f}, {0, 0, 0.0f}};
    unsigned lifeMin = 1;
    unsigned lifeMax = 300;
    SignedRange spawn[3] = {{-10, 10, 100.0f}, {0, 0, 1.0f}, {-10, 10, 100.0f}};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLuint texture = 0;
    float maximumPointSize = 1.0f;
    Vector3 particleSize{1.0f, 1.0f, 1.0f};
    float viewMatrix[16] = {};
    bool particleBlend = false;
    bool sortBackToFront = false;
    // One entry per particle, sized by Emit, so sorting allocates nothing.
    std::vector<DrawOrder> drawOrder;
    bool colorOverLife = false;
    float startColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float endColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    bool sizeOverLife = false;
    float startSize = 1.0f;
    float endSize = 1.0f;
};
