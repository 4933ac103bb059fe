#pragma once

#include "../scene/Vector3.h"

// One particle of an emitter or one rain drop: where it is, how it moves, its
// colour and how much of its life is left.
class Particle {
public:
    Particle() = default;

    void SetPosition(float x, float y, float z) { position = Vector3(x, y, z); }
    const Vector3& GetPosition() const { return position; }
    void SetVelocity(float x, float y, float z) { velocity = Vector3(x, y, z); }
    const Vector3& GetVelocity() const { return velocity; }
    // Sets the life and remembers it as the initial life that fading measures.
    void SetLife(float value)
    {
        life = value;
        inverseInitialLife = 1.0f / value;
    }
    float GetLife() const { return life; }
    // The part of the initial life that is left: 1 at birth, 0 once the life
    // has run out (never below 0 or above 1).
    float LifeLeft() const
    {
        if (life <= 0.0f)
            return 0.0f;
        float left = life * inverseInitialLife;
        return left < 1.0f ? left : 1.0f;
    }
    void SetSize(float x, float y, float z) { size = Vector3(x, y, z); }
    void SetSize(const Vector3& value) { size = value; }
    const Vector3& GetSize() const { return size; }
    void SetColor(float r, float g, float b, float a)
    {
        color[0] = r;
        color[1] = g;
        color[2] = b;
        color[3] = a;
    }
    const float* GetColor() const { return color; }

    // One step of dt seconds: gravity and force change the velocity, the new
    // velocity moves the particle, and the life runs down ten units a second.
    void UpdateParticle(const Vector3& force, const Vector3& gravity, float dt)
    {
        velocity += dt * gravity;
        velocity += dt * force;
        position += dt * velocity;
        life -= 10.0f * dt;
    }
    // As UpdateParticle, after setting alpha to the part of the initial life
    // that is left.
    void UpdateParticleFaded(const Vector3& force, const Vector3& gravity, float dt)
    {
        color[3] = life != 0.0f ? life * inverseInitialLife : 0.1f;
        UpdateParticle(force, gravity, dt);
    }

    // Inside glBegin(GL_POINTS): the colour and the position.
    void DrawPoint() const;
    // Inside glBegin(GL_QUADS): a quad facing the camera, whose right and up
    // vectors are given in world space; the size scales world x, y and z.
    void DrawBillboard(const Vector3& right, const Vector3& up) const;

private:
    Vector3 position;
    Vector3 velocity;
    float color[4] = {1.0f, 0.4f, 0.0f, 0.5f};
    float life = 300.0f;
    float inverseInitialLife = 1.0f / 300.0f;
    Vector3 size{1.0f, 2.0f, 1.0f};
};
