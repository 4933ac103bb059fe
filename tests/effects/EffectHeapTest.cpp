// The heap watch replaces operator new for this whole test program.
#include "HeapWatch.h"

#include "ComputedFixtures.h"
#include "EffectFixtures.h"

#include <gtest/gtest.h>

namespace {

// Seven layers switch on every feature at once; after construction, 300 uneven frames with a Stop
// and a Restart, 60 fixed frames and a Seek must take nothing from the heap.
TEST(EffectHeap, NothingIsAllocatedAfterTheEffectIsMade)
{
    LayerSettings layer;
    // With a rate of 200 and bursts of 100, each layer reaches this cap, so layers 0 and 1
    // together peak at 128, as checked below.
    layer.capacity = 64;
    layer.rate = 200.0f;
    layer.bursts.push_back(EffectBurst{0.1f, 100, 5, 0.2f});
    layer.duration = 1.0f;
    layer.shape.direction = DIRECTION_CONE;
    layer.shape.spreadAngle = 40.0f;
    layer.life = ValueRange(0.1f, 0.6f);
    layer.speed = ValueRange(1, 4);
    layer.size = ValueRange(0.1f, 0.4f);
    layer.rotationSpeed = ValueRange(-30, 30);
    layer.color = ColorRange(EffectColor{1, 0, 0, 1}, EffectColor{0, 0, 1, 1});
    layer.sizeOverLife = Curve({{0, 0}, {0.5f, 1}, {1, 0}});
    layer.speedOverLife = Curve({{0, 1}, {1, 0}});
    layer.rotationSpeedOverLife = Curve({{0, 1}, {1, 2}});
    layer.colorOverLife.AddColorKey(0, 1, 1, 1);
    layer.colorOverLife.AddAlphaKey(1, 0);
    layer.forces = {EffectForce::Gravity(Vector3(0, -9.8f, 0)), EffectForce::Drag(1),
                    EffectForce::Constant(Vector3(1, 0, 0)), EffectForce::Turbulence(3, 1),
                    EffectForce::Vortex(Vector3(0, 0, 0), Vector3(0, 1, 0), 90),
                    EffectForce::Attractor(Vector3(0, 2, 0), 5, 3), EffectForce::SpeedLimit(6)};
    layer.flipbookRows = 2;
    layer.flipbookColumns = 3;
    layer.flipbookRandomStart = true;
    HeightGrid ground;
    ground.columns = ground.rows = 5;
    ground.minX = ground.minZ = -2.0f;
    ground.width = ground.depth = 4.0f;
    // A 5 by 5 grid has 25 heights; index 12 is row 2, column 2 (2 * 5 + 2), the centre, which is
    // raised to 0.4.
    ground.heights.assign(25, -0.2f);
    ground.heights[12] = 0.4f;
    layer.colliders = {EffectCollider::Plane(Vector3(0, -0.5f, 0), Vector3(0, 1, 0)),
                       EffectCollider::Box(Vector3(0, 1, 0), Vector3(0.5f, 0.1f, 0.5f), Vector3(0, 1, 0), 20),
                       EffectCollider::Sphere(Vector3(0.5f, 0.5f, 0), 0.3f), EffectCollider::Ground(ground)};
    layer.eventKinds = EVENT_MASK_BIRTH | EVENT_MASK_DEATH | EVENT_MASK_COLLISION;
    layer.eventCapacity = 16;
    EffectSettings settings;
    settings.culling = CULLING_PAUSE_WHEN_HIDDEN;
    settings.layers = {layer, layer, layer, layer, layer, layer, layer};
    settings.layers[1].flipbookMode = FLIPBOOK_BY_RATE;
    // Sub-emitters both ways: the second layer's births start particles in
    // the first, whose deaths start them in the second.
    EffectSubEmitter death;
    death.event = EVENT_DEATH;
    death.childLayer = 1;
    death.maxCount = 3;
    death.maxPerStep = 20;
    death.inheritVelocity = 0.5f;
    death.color = SUB_COLOR_MULTIPLY;
    settings.layers[0].subEmitters.push_back(death);
    EffectSubEmitter birth;
    birth.event = EVENT_BIRTH;
    birth.childLayer = 0;
    birth.maxPerEvent = 1;
    settings.layers[1].subEmitters.push_back(birth);
    settings.layers[2].drawMode = DRAW_TRAILS;
    settings.layers[3].drawMode = DRAW_TRAILS;
    settings.layers[3].trailSpacing = TRAIL_BY_DISTANCE;
    settings.layers[3].trailInterval = 0.01f;
    settings.layers[4].drawMode = DRAW_RIBBON;
    settings.layers[5].collisionResponse = COLLISION_STICK;
    settings.layers[6].collisionResponse = COLLISION_DIE;
    Effect effect(settings);

    // Counting starts only after the Effect is built, so allocations made while building the
    // layers are not counted.
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    int most = 0, least = 1 << 30;
    for (int frame = 0; frame < 300; ++frame) {
        // The step runs from 0.004 (frame % 7 == 0) to 0.022 (frame % 7 == 6); the second argument
        // is true for frames 0 to 39 of each fifty and false for 40 to 49.
        effect.Update(0.004f + 0.003f * (frame % 7), frame % 50 < 40);
        // The first two layers fill up; the last loses its particles as
        // they hit.
        most = std::max(most, effect.Layer(0).Pool().Count() + effect.Layer(1).Pool().Count());
        // This sums all seven layers, so it reaches zero only in a frame where every layer is
        // empty.
        least = std::min(least, effect.ParticleCount());
        if (frame == 120)
            effect.Stop();
        if (frame == 200)
            effect.Restart();
    }
    int collisions = 0;
    // Collision events are tallied each frame from every layer's event list, read before the next
    // Update.
    for (int frame = 0; frame < 60; ++frame) {
        effect.Update(1.0f / 60.0f);
        for (int l = 0; l < effect.LayerCount(); ++l)
            for (int k = 0; k < effect.Layer(l).Events().Count(); ++k)
                collisions += effect.Layer(l).Events()[k].kind == EVENT_COLLISION;
    }
    effect.Seek(1.7f);
    // IsFinished is read inside the counted window, so it must not allocate either.
    const bool finished = effect.IsFinished();
    // Counting stops before the assertions, since gtest may allocate while reporting.
    HeapWatch::counting = false;

    EXPECT_FALSE(finished);
    // Births in the child layers show that both sub-emitter links fired during the counted run.
    EXPECT_GT(effect.ChildStatistics(0).total.spawned, 0);
    EXPECT_GT(effect.ChildStatistics(1).total.spawned, 0);

    EXPECT_EQ(HeapWatch::allocations, 0);
    // The run did spawn up to the cap and lose particles on the way.
    EXPECT_EQ(most, 2 * 64);
    EXPECT_EQ(least, 0);
    EXPECT_GT(collisions, 0);
}

// Computed mode: births write records, the drawing side evaluates them; a
// full ring, a Stop, a Restart and a Seek take nothing from the heap either.
TEST(EffectHeap, ComputedLayersAllocateNothingAfterTheyAreMade)
{
    LayerSettings layer = ComputedSparks(true);
    layer.capacity = 64;
    layer.life = 0.5f;
    Effect effect = MakeEffect(layer);
    // The output buffer is sized to the capacity and made before counting, so EvaluateAll only
    // writes into memory that already exists.
    std::vector<ComputedParticle> drawn(64);
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    int most = 0;
    for (int frame = 0; frame < 300; ++frame) {
        effect.Update(0.004f + 0.003f * (frame % 7));
        // EvaluateAll returns how many records it wrote; reaching 64 shows the ring filled
        // completely at some frame.
        most = std::max(most, effect.Layer(0).Computed().EvaluateAll(effect.BlendFactor(), drawn.data()));
        if (frame == 120)
            effect.Stop();
        if (frame == 200)
            effect.Restart();
    }
    // Seek is counted too; counting ends before the assertions, which may allocate.
    effect.Seek(1.7f);
    HeapWatch::counting = false;
    EXPECT_EQ(HeapWatch::allocations, 0);
    EXPECT_EQ(most, 64);
}

}
