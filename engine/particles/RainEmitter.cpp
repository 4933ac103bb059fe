/*
 * Runs the rain pool. Emit places drops at random heights between bottom and top above the centre
 * and loads the texture. Each Draw wraps drops that have reached the bottom back to the top, steps
 * them with the wind as the only force, and draws them as additive billboards.
 */
#include "particles/RainEmitter.h"

#include "core/Managers.h"
#include "particles/ParticleDrawing.h"
#include "particles/RandomRange.h"
#include "util/Utils.h"

#include <cmath>
#include <cstdlib>

void RainEmitter::SetColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void RainEmitter::Emit(int count, float top, float bottom, const char* textureFile)
{
    this->top = top;
    this->bottom = bottom;
    // The integer height span; below one unit there is no span to draw from
    // (and a remainder by 0 is undefined), so drops start at the top.
    int span = static_cast<int>(top - bottom);
    for (int i = 0; i < count; ++i) {
        auto drop = std::make_unique<Particle>();
        float offsetX = SignedRangeValue(rangeX.min, rangeX.max, rangeX.divisor);
        float offsetZ = SignedRangeValue(rangeZ.min, rangeZ.max, rangeZ.divisor);
        float height = top;
        if (top != bottom && span != 0)
            height = bottom + 1.0f + static_cast<float>(std::rand() % span);
        drop->SetPosition(centre.x + offsetX, centre.y + height, centre.z + offsetZ);
        drop->SetVelocity(startVelocity.x, startVelocity.y, startVelocity.z);
        drop->SetColor(color[0], color[1], color[2], color[3]);
        drop->SetSize(dropSize);
        drops.push_back(std::move(drop));
    }
    texture = Managers::utils ? Managers::utils->LoadTexture(textureFile) : 0;
    FaceCameraFiltering(texture);
}

void RainEmitter::Draw()
{
    Draw(Managers::utils ? static_cast<float>(Managers::utils->GetFrameTime()) : 0.0f);
}

void RainEmitter::Draw(float frameTime)
{
    BillboardAxes axes = BeginBillboards(viewMatrix, GL_ONE, texture);
    // Rain is stepped without gravity; the wind is passed as the force.
    const Vector3 noGravity;
    glBegin(GL_QUADS);
    for (const std::unique_ptr<Particle>& drop : drops) {
        const Vector3& at = drop->GetPosition();
        if (at.y <= bottom)
            drop->SetPosition(at.x, (centre.y + top) - std::fabs(bottom - at.y), at.z);
        drop->UpdateParticle(wind, noGravity, frameTime);
        drop->DrawBillboard(axes.right, axes.up);
    }
    glEnd();
    EndBillboards();
}
