#include "particles/ParticleEmitter.h"

#include "core/Managers.h"
#include "particles/ParticleDrawing.h"
#include "particles/RandomRange.h"
#include "scene/Camera.h"
#include "util/Utils.h"

namespace {

float FrameTime()
{
    return Managers::utils ? static_cast<float>(Managers::utils->GetFrameTime()) : 0.0f;
}

} // namespace

void ParticleEmitter::SetLifeRange(unsigned min, unsigned max)
{
    lifeMin = min;
    lifeMax = max;
}

void ParticleEmitter::SetColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void ParticleEmitter::SetSpawnRangeX(int min, int max, float divisor) { spawn[0] = {min, max, divisor}; }
void ParticleEmitter::SetSpawnRangeY(int min, int max, float divisor) { spawn[1] = {min, max, divisor}; }
void ParticleEmitter::SetSpawnRangeZ(int min, int max, float divisor) { spawn[2] = {min, max, divisor}; }
void ParticleEmitter::SetVelocityRangeX(unsigned min, unsigned max, float divisor) { velocity[0] = {min, max, divisor}; }
void ParticleEmitter::SetVelocityRangeY(unsigned min, unsigned max, float divisor) { velocity[1] = {min, max, divisor}; }
void ParticleEmitter::SetVelocityRangeZ(unsigned min, unsigned max, float divisor) { velocity[2] = {min, max, divisor}; }

// New position, velocity, life and colour. The draws happen in this order:
// offsets x, z, y, then velocities x, y, z, then the life.
void ParticleEmitter::Spawn(Particle& particle) const
{
    float offsetX = SignedRangeValue(spawn[0].min, spawn[0].max, spawn[0].divisor);
    float offsetZ = SignedRangeValue(spawn[2].min, spawn[2].max, spawn[2].divisor);
    float offsetY = SignedRangeValue(spawn[1].min, spawn[1].max, spawn[1].divisor);
    particle.SetPosition(position.x + offsetX, position.y + offsetY, position.z + offsetZ);
    float velocityX = UnsignedRangeValue(velocity[0].min, velocity[0].max, velocity[0].divisor);
    float velocityY = UnsignedRangeValue(velocity[1].min, velocity[1].max, velocity[1].divisor);
    float velocityZ = UnsignedRangeValue(velocity[2].min, velocity[2].max, velocity[2].divisor);
    particle.SetVelocity(velocityX, velocityY, velocityZ);
    particle.SetLife(LifeValue(lifeMin, lifeMax));
    particle.SetColor(color[0], color[1], color[2], color[3]);
}

void ParticleEmitter::Emit(int count, const char* textureFile, bool pointSprites, bool particleBlend)
{
    this->pointSprites = pointSprites;
    this->particleBlend = particleBlend;
    glGetFloatv(GL_POINT_SIZE_MAX, &maximumPointSize);
    for (int i = 0; i < count; ++i) {
        auto particle = std::make_unique<Particle>();
        Spawn(*particle);
        if (!pointSprites)
            particle->SetSize(particleSize);
        particles.push_back(std::move(particle));
    }
    texture = Managers::utils ? Managers::utils->LoadTexture(textureFile) : 0;
    FaceCameraFiltering(texture);
}

float ParticleEmitter::MinimumPointSize(float cameraDistance) const
{
    // 12, not 10: a sprite never shrinks to the attenuated size of a 1.0 point.
    float size = pointSize - 0.25f * cameraDistance;
    return size > 10.0f ? size : 12.0f;
}

void ParticleEmitter::Draw()
{
    Draw(FrameTime());
}

void ParticleEmitter::Draw(float frameTime)
{
    if (pointSprites)
        DrawPointSprites(frameTime);
    else
        DrawQuads(frameTime);
}

void ParticleEmitter::DrawPointSprites(float dt)
{
    Vector3 camera = Managers::camera ? Managers::camera->GetPosition() : Vector3();
    float distance = Distance(camera, position);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const GLfloat attenuation[3] = {0.01f, 0.002f, 0.01f};
    glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 120.0f);
    glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, MinimumPointSize(distance));
    glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    glEnable(GL_POINT_SPRITE_ARB);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, particleBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, maximumPointSize);

    glBegin(GL_POINTS);
    for (const std::unique_ptr<Particle>& particle : particles) {
        Advance(*particle, dt);
        particle->DrawPoint();
    }
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SPRITE_ARB);
    glDepthMask(GL_TRUE);
}

void ParticleEmitter::DrawQuads(float dt)
{
    // Quads always blend by alpha, whatever ParticleBlend says.
    BillboardAxes axes = BeginBillboards(viewMatrix, GL_ONE_MINUS_SRC_ALPHA, texture);
    glBegin(GL_QUADS);
    for (const std::unique_ptr<Particle>& particle : particles) {
        Advance(*particle, dt);
        particle->DrawBillboard(axes.right, axes.up);
    }
    glEnd();
    EndBillboards();
}

void ParticleEmitter::Advance(Particle& particle, float dt) const
{
    if (particle.GetLife() <= 0.0f)
        Spawn(particle);
    if (fade)
        particle.UpdateParticleFaded(force, gravity, dt);
    else
        particle.UpdateParticle(force, gravity, dt);
}
