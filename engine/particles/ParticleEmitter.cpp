/*
 * Runs the particle pool. Emit fills it and loads the texture. Each Draw advances every particle
 * one frame (rebirth through Spawn, integration, colour over life) and draws it as a point sprite
 * or a billboard quad. With back-to-front sorting, AdvanceAndSort steps all particles first and
 * orders drawOrder; otherwise each particle is stepped just before it is drawn. viewMatrix is
 * shared between frames: DrawQuads fills it through BeginBillboards, and the sprite path fills it
 * itself before sorting.
 */
#include "particles/ParticleEmitter.h"

#include "core/Managers.h"
#include "particles/ParticleDrawing.h"
#include "particles/RandomRange.h"
#include "scene/Camera.h"
#include "util/Utils.h"

#include <algorithm>
#include <cmath>

namespace {

float FrameTime()
{
    // Without a Utils manager the frame time is taken as 0.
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

void ParticleEmitter::SetColorOverLife(float r0, float g0, float b0, float a0, float r1, float g1, float b1, float a1)
{
    const float start[4] = {r0, g0, b0, a0}, end[4] = {r1, g1, b1, a1};
    std::copy(start, start + 4, startColor);
    std::copy(end, end + 4, endColor);
    // Only the colours are stored here; with the flag set, Advance overwrites every particle's
    // colour from its next step on.
    colorOverLife = true;
}

void ParticleEmitter::SetSizeOverLife(float start, float end)
{
    startSize = start;
    endSize = end;
    sizeOverLife = true;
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
    // Drawn in whole units from lifeMin + 1 to lifeMax, or exactly lifeMin when the two are equal;
    // the defaults 1 and 300 give 2 to 300.
    particle.SetLife(LifeValue(lifeMin, lifeMax));
    // Set even with colour over life on, because Advance replaces it later in the same step.
    particle.SetColor(color[0], color[1], color[2], color[3]);
}

void ParticleEmitter::Emit(int count, const char* textureFile, bool pointSprites, bool particleBlend)
{
    this->pointSprites = pointSprites;
    this->particleBlend = particleBlend;
    // Queried on each Emit; it is the upper size limit DrawPointSprites gives GL.
    glGetFloatv(GL_POINT_SIZE_MAX, &maximumPointSize);
    for (int i = 0; i < count; ++i) {
        auto particle = std::make_unique<Particle>();
        Spawn(*particle);
        // Sprites get their size from GL point parameters, so only quads store a size per
        // particle.
        if (!pointSprites)
            particle->SetSize(particleSize);
        particles.push_back(std::move(particle));
    }
    // Must follow the pushes, because AdvanceAndSort writes drawOrder[i] for every particle index.
    drawOrder.resize(particles.size());
    // Texture 0 means untextured: BeginBillboards then binds no shader and FaceCameraFiltering
    // does nothing.
    texture = Managers::utils ? Managers::utils->LoadTexture(textureFile) : 0;
    FaceCameraFiltering(texture);
}

float ParticleEmitter::MinimumPointSize(float cameraDistance) const
{
    // 12, not 10: a sprite never shrinks to the attenuated size of a 1.0 point.
    float size = pointSize - 0.25f * cameraDistance;
    // Example: point size 30 at distance 20 gives 25. With the default point size of 10, the size
    // is never above 10, so the result is 12 at any distance.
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
    // Measured to the emitter position, not to each particle, so every sprite this frame shares
    // one minimum size.
    float distance = Distance(camera, position);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const GLfloat attenuation[3] = {0.01f, 0.002f, 0.01f};
    glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 120.0f);
    float minimum = MinimumPointSize(distance);
    glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, minimum);
    glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    glEnable(GL_POINT_SPRITE_ARB);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, particleBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    // Set once here; with size over life it is replaced per batch below and put back after the
    // last glEnd.
    glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, maximumPointSize);

    // Additive sprites add up the same in any order.
    bool sorted = sortBackToFront && particleBlend;
    if (sorted) {
        // This path does not go through BeginBillboards, so it reads the current modelview itself
        // before sorting.
        glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
        AdvanceAndSort(dt, viewMatrix);
    }
    // Point sizes cannot change between glBegin and glEnd: with size over
    // life, each change of size starts a new batch.
    float batchSize = -1.0f;
    glBegin(GL_POINTS);
    for (size_t i = 0; i < particles.size(); ++i) {
        // When sorted, every particle was already stepped in AdvanceAndSort, and drawOrder lists
        // them farthest first.
        Particle& particle = *particles[sorted ? drawOrder[i].index : i];
        if (!sorted)
            Advance(particle, dt);
        if (sizeOverLife) {
            // Both limits at the size: the drawn size is exactly that.
            float size = std::clamp(SizeScale(particle.LifeLeft()) * minimum, 0.0f, maximumPointSize);
            if (size == 0.0f)
                continue; // GL would still draw one pixel
            if (size != batchSize) {
                glEnd();
                glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, size);
                glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, size);
                glBegin(GL_POINTS);
                batchSize = size;
            }
        }
        particle.DrawPoint();
    }
    glEnd();
    if (sizeOverLife) {
        // Puts back the distance-based limits the batches above replaced.
        glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, minimum);
        glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, maximumPointSize);
    }

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SPRITE_ARB);
    glDepthMask(GL_TRUE);
}

void ParticleEmitter::DrawQuads(float dt)
{
    // Quads always blend by alpha, whatever ParticleBlend says.
    BillboardAxes axes = BeginBillboards(viewMatrix, GL_ONE_MINUS_SRC_ALPHA, texture);
    // BeginBillboards has just filled viewMatrix, so the sort uses this frame's modelview.
    if (sortBackToFront)
        AdvanceAndSort(dt, viewMatrix);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& particle = *particles[sortBackToFront ? drawOrder[i].index : i];
        if (!sortBackToFront)
            Advance(particle, dt);
        if (sizeOverLife) {
            // The corner offsets are linear in the right and up vectors.
            float scale = SizeScale(particle.LifeLeft());
            particle.DrawBillboard(axes.right * scale, axes.up * scale);
        } else {
            particle.DrawBillboard(axes.right, axes.up);
        }
    }
    glEnd();
    EndBillboards();
}

void ParticleEmitter::AdvanceAndSort(float dt, const float modelview[16])
{
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& particle = *particles[i];
        Advance(particle, dt);
        const Vector3& p = particle.GetPosition();
        // Eye-space z is the third row of the column-major modelview dotted with the position. A
        // particle 5 units ahead of an unrotated camera has depth -5 and sorts before one at -2.
        float depth = modelview[2] * p.x + modelview[6] * p.y + modelview[10] * p.z + modelview[14];
        // A particle sent to infinity by a zero divisor would break the
        // ordering that std::sort relies on: it goes to the back.
        if (std::isnan(depth))
            depth = -INFINITY;
        drawOrder[i] = {depth, static_cast<unsigned>(i)};
    }
    // Ascending depth puts the most negative, farthest, first. The index tie-break gives equal
    // depths a fixed order even though std::sort is not stable.
    std::sort(drawOrder.begin(), drawOrder.end(), [](const DrawOrder& a, const DrawOrder& b) {
        return a.depth < b.depth || (a.depth == b.depth && a.index < b.index);
    });
}

void ParticleEmitter::Advance(Particle& particle, float dt) const
{
    // Rebirth comes before integration, so a reborn particle takes its first step in the same
    // frame.
    if (particle.GetLife() <= 0.0f)
        Spawn(particle);
    if (fade)
        particle.UpdateParticleFaded(force, gravity, dt);
    else
        particle.UpdateParticle(force, gravity, dt);
    if (colorOverLife) {
        float left = particle.LifeLeft();
        float c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = startColor[i] * left + endColor[i] * (1.0f - left);
        particle.SetColor(c[0], c[1], c[2], c[3]);
    }
}
