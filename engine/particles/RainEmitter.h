#pragma once

#include "Particle.h"
#include "../scene/Vector3.h"

#include <GL/glew.h>
#include <memory>
#include <vector>

// A fixed pool of rain drops spread over a box above a centre. Every drop
// moves with the start velocity and the wind; a drop that reaches the bottom
// goes back to the top, lower by as much as it overshot. Drawn as
// camera-facing quads with additive blending.
class RainEmitter {
public:
    // The spread of drops on one horizontal axis.
    struct Range {
        int min, max;
        float divisor;
    };

    RainEmitter() = default;
    RainEmitter(const RainEmitter&) = delete;
    RainEmitter& operator=(const RainEmitter&) = delete;

    void SetPosition(float x, float y, float z) { centre = Vector3(x, y, z); }
    // Horizontal spread of the drops around the centre.
    void SetRainRangeX(int min, int max, float divisor) { rangeX = {min, max, divisor}; }
    void SetRainRangeZ(int min, int max, float divisor) { rangeZ = {min, max, divisor}; }
    void SetColor(float r, float g, float b, float a);
    void SetStartVelocity(float x, float y, float z) { startVelocity = Vector3(x, y, z); }
    void SetParticleSize(float x, float y, float z) { dropSize = Vector3(x, y, z); }
    // A constant acceleration, acting every frame.
    void SetWind(float x, float y, float z) { wind = Vector3(x, y, z); }
    const Vector3& GetWind() const { return wind; }

    // Creates `count` more drops between bottom and top above the centre and
    // loads the texture (needs the GL context).
    void Emit(int count, float top, float bottom, const char* textureFile);
    // One frame: wrap, integration by the frame time of Utils, drawing.
    void Draw();
    // The same frame with the frame time given, in seconds.
    void Draw(float frameTime);

    int GetDropCount() const { return static_cast<int>(drops.size()); }
    const Particle& GetDrop(int index) const { return *drops[static_cast<size_t>(index)]; }
    GLuint GetTexture() const { return texture; }

    // The settings, as configured.
    const Vector3& GetPosition() const { return centre; }
    const float* GetColor() const { return color; }
    const Range& GetRainRangeX() const { return rangeX; }
    const Range& GetRainRangeZ() const { return rangeZ; }
    const Vector3& GetStartVelocity() const { return startVelocity; }
    const Vector3& GetParticleSize() const { return dropSize; }
    float GetTop() const { return top; }
    float GetBottom() const { return bottom; }

private:
    std::vector<std::unique_ptr<Particle>> drops;
    Vector3 centre;
    Vector3 startVelocity;
    Vector3 dropSize{0.1f, 2.0f, 0.1f};
    float color[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    Vector3 wind;
    float top = 30.0f;
    float bottom = 0.0f;
    float viewMatrix[16] = {};
    GLuint texture = 0;
    // Without a range of their own, drops fall straight above the centre.
    Range rangeX = {0, 0, 1.0f};
    Range rangeZ = {0, 0, 1.0f};
};
