#include "EffectFixtures.h"
#include "effects/HeightGridBuilder.h"
#include "models/EngineModel.h"
#include "render/image/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const float STEP = 1.0f / 60.0f;

// One particle from `start` at `velocity`, no forces, colliding with
// `collider`, recording its collision events.
LayerSettings Shot(const Vector3& start, const Vector3& velocity, const EffectCollider& collider)
{
    LayerSettings layer = OneParticle(start, velocity);
    layer.colliders.push_back(collider);
    layer.restitution = 1.0f;
    layer.eventKinds = EVENT_MASK_COLLISION | EVENT_MASK_DEATH;
    layer.eventCapacity = 8;
    return layer;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The one collision event of the last step.
const EffectEvent* CollisionEvent(const Effect& effect)
{
    const EffectEventList& events = effect.Layer(0).Events();
    for (int k = 0; k < events.Count(); ++k)
        if (events[k].kind == EVENT_COLLISION)
            return &events[k];
    return nullptr;
}

TEST(EffectCollision, DroppedParticleBouncesToTheHeightOfItsRestitution)
{
    const float height = 2.0f, gravity = 9.8f, restitution = 0.6f;
    LayerSettings layer = OneParticle(Vector3(0, height, 0), Vector3());
    layer.forces.push_back(EffectForce::Gravity(Vector3(0, -gravity, 0)));
    layer.colliders.push_back(EffectCollider::Plane(Vector3(), Vector3(0, 1, 0)));
    layer.restitution = restitution;
    layer.eventKinds = EVENT_MASK_COLLISION;
    layer.eventCapacity = 4;
    Effect effect = MakeEffect(layer);

    // By hand: in step n the velocity becomes -g h n and the height
    // H - g h^2 n (n + 1) / 2. The first step that would end below 0 is cut
    // at the plane, and the particle leaves it at restitution x g h k; from
    // there step j moves it by (u - g h j) h while that is upwards.
    const double h = 1.0 / 60.0, g = gravity;
    int k = 1;
    while (height - g * h * h * k * (k + 1) / 2.0 >= 0.0)
        ++k;
    const double u = restitution * g * h * k;
    double apex = 0.0, y = 0.0;
    for (int j = 1; u - g * h * j > 0.0; ++j) {
        y += (u - g * h * j) * h;
        apex = std::max(apex, y);
    }

    for (int n = 1; n < k; ++n)
        effect.Update(STEP);
    EXPECT_EQ(CollisionEvent(effect), nullptr);
    effect.Update(STEP);
    const EffectEvent* hit = CollisionEvent(effect);
    ASSERT_NE(hit, nullptr);
    ExpectNear(hit->position, Vector3(0, 0, 0), 1e-6f, "the hit is on the plane");
    ExpectNear(hit->velocity, Vector3(0, static_cast<float>(-g * h * k), 0), 1e-3f, "the velocity it hit with");
    ExpectNear(hit->normal, Vector3(0, 1, 0), 0.0f, "the plane's normal");
    ExpectNear(ParticleVelocity(effect), Vector3(0, static_cast<float>(u), 0), 1e-3f, "turned back");

    float highest = 0.0f;
    for (int n = 0; n < 60; ++n) {
        effect.Update(STEP);
        highest = std::max(highest, ParticlePosition(effect).y);
    }
    EXPECT_NEAR(highest, apex, 1e-3);
    EXPECT_GT(apex, 0.5);
}

// Particles at random speeds up to 400 units a second (several units a
// step) all about a plane, upright and tilted, for 240 steps: none is ever
// behind it.
TEST(EffectCollision, NoParticleEverBehindAPlane)
{
    struct Case {
        Vector3 point, normal;
        EffectCollisionResponse response;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 1, 0), COLLISION_BOUNCE},
        {Vector3(0, -0.5f, 0.2f), Vector3(0.3f, 1.0f, -0.6f), COLLISION_BOUNCE},
        {Vector3(0, 0, 0), Vector3(0, 1, 0), COLLISION_STICK},
        {Vector3(1, 0, 0), Vector3(-1, 0.2f, 0), COLLISION_BOUNCE},
    };
    for (const Case& c : cases) {
        LayerSettings layer;
        layer.capacity = 2000;
        layer.rate = 0.0f;
        layer.bursts.push_back(EffectBurst{0.0f, 2000, 1, 0.0f});
        layer.shape.kind = SHAPE_SPHERE;
        layer.shape.radius = 0.5f;
        layer.shape.center = Vector3(0, 0.6f, 0);
        layer.shape.direction = DIRECTION_CONE;
        layer.shape.spreadAngle = 180.0f;
        layer.speed = ValueRange(0.0f, 400.0f);
        layer.life = 100.0f;
        layer.forces = {EffectForce::Gravity(Vector3(0, -30, 0)), EffectForce::Turbulence(200, 2)};
        layer.colliders.push_back(EffectCollider::Plane(c.point, c.normal));
        layer.collisionResponse = c.response;
        layer.restitution = 0.9f;
        layer.friction = 0.1f;
        Effect effect = MakeEffect(layer, 7);
        const Vector3 n = c.normal.Normalized();
        int crossedInOneStep = 0;
        float worst = 0.0f;
        for (int step = 0; step < 240; ++step) {
            effect.Update(STEP);
            const ParticlePool& pool = effect.Layer(0).Pool();
            for (int i = 0; i < pool.Count(); ++i) {
                const Vector3 p = ParticlePosition(effect, i);
                const Vector3 q(pool.Data(ATTRIBUTE_PREVIOUS_X)[i], pool.Data(ATTRIBUTE_PREVIOUS_Y)[i],
                                pool.Data(ATTRIBUTE_PREVIOUS_Z)[i]);
                // In front, but for the rounding of the test's own sum.
                const float size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0f});
                worst = std::min(worst, Dot(p - c.point, n) / size);
                // Moved further than its distance from the plane: without the
                // collision it would have gone through.
                crossedInOneStep += Length(ParticleVelocity(effect, i)) * STEP > Dot(q - c.point, n) + 0.5f;
            }
        }
        EXPECT_GE(worst, -1e-6f) << "plane normal " << c.normal.x << " " << c.normal.y << " " << c.normal.z;
        EXPECT_GT(crossedInOneStep, 100);
    }
}

struct BoxCase {
    const char* name;
    Vector3 start, velocity;
    // The box's turn about +y.
    float degrees;
    bool hits;
    Vector3 normal;
};

// A box 2 x 1 x 1 at the origin; each shot crosses it within one step (both
// ends of the step's path outside it), through a face, an edge or a corner,
// or just past them.
TEST(EffectCollision, BoxFacesEdgesAndCornersStopShotsThatCrossThemInOneStep)
{
    const float r = 0.7071068f;
    const BoxCase cases[] = {
        {"face", Vector3(-1.2f, 0, 0), Vector3(240, 0, 0), 0.0f, true, Vector3(-1, 0, 0)},
        {"top face from above", Vector3(0.3f, 0.8f, 0.1f), Vector3(0, -120, 0), 0.0f, true, Vector3(0, 1, 0)},
        // Across the edge x = 1, y = 0.5: it reaches the plane y = 0.5 later
        // than x = 1, so it enters through the top.
        {"edge, top first", Vector3(1.3f, 0.85f, 0), Vector3(-60, -60, 0), 0.0f, true, Vector3(0, 1, 0)},
        {"edge, side first", Vector3(1.25f, 0.6f, 0), Vector3(-60, -60, 0), 0.0f, true, Vector3(1, 0, 0)},
        {"corner", Vector3(1.2f, 0.7f, 0.75f), Vector3(-60, -60, -60), 0.0f, true, Vector3(0, 0, 1)},
        {"past the edge", Vector3(1.2f, 0.4f, 0), Vector3(-60, 60, 0), 0.0f, false, Vector3()},
        {"past the corner", Vector3(1.05f, 0.8f, 0.8f), Vector3(0, -120, -120), 0.0f, false, Vector3()},
        // Turned 45 degrees: its own x axis is (r, 0, -r) and its z axis
        // (r, 0, r). A shot along -x at z = 0.1 meets the face z = 0.5 of its
        // own (x = 0.5 / r - 0.1); one at z = 1.1 passes beyond its farthest
        // corner (z = 1.5 r); one along -z through the middle enters through
        // that same face, after it has crossed the plane of the face x = -1.
        {"turned, beside its corner", Vector3(2.0f, 0, 0.1f), Vector3(-120, 0, 0), 45.0f, true, Vector3(r, 0, r)},
        {"turned, past its corner", Vector3(2.0f, 0, 1.1f), Vector3(-120, 0, 0), 45.0f, false, Vector3()},
        {"turned, through the middle", Vector3(0, 0, 2.0f), Vector3(0, 0, -240), 45.0f, true, Vector3(r, 0, r)},
    };
    for (const BoxCase& c : cases) {
        const EffectCollider box =
            EffectCollider::Box(Vector3(), Vector3(1.0f, 0.5f, 0.5f), Vector3(0, 1, 0), c.degrees);
        Effect effect = MakeEffect(Shot(c.start, c.velocity, box));
        effect.Update(STEP);
        const EffectEvent* hit = CollisionEvent(effect);
        if (!c.hits) {
            EXPECT_EQ(hit, nullptr) << c.name;
            ExpectNear(ParticlePosition(effect), c.start + c.velocity * STEP, 1e-5f, c.name);
            continue;
        }
        ASSERT_NE(hit, nullptr) << c.name;
        ExpectNear(hit->normal, c.normal, 1e-5f, c.name);
        // On the box's surface, on the path, placed where the event says.
        const Vector3 local = hit->position.RotateY(-c.degrees);
        const float outside = std::max({std::fabs(local.x) - 1.0f, std::fabs(local.y) - 0.5f, std::fabs(local.z) - 0.5f});
        EXPECT_NEAR(outside, 0.0f, 1e-5f) << c.name;
        const Vector3 along = hit->position - c.start;
        EXPECT_NEAR(Length(Cross(along, c.velocity.Normalized())), 0.0f, 1e-4f) << c.name;
        ExpectNear(ParticlePosition(effect), hit->position, 0.0f, c.name);
        // Bounced with all its speed (restitution 1) out along the normal,
        // and left just outside: the next step hits nothing.
        EXPECT_NEAR(Dot(ParticleVelocity(effect), c.normal), -Dot(c.velocity, c.normal), 1e-3f) << c.name;
        effect.Update(STEP);
        EXPECT_EQ(CollisionEvent(effect), nullptr) << c.name;
    }
}

TEST(EffectCollision, SpheresKeepParticlesOutside)
{
    const EffectCollider ball = EffectCollider::Sphere(Vector3(0, 1, 0), 0.5f);
    // Through the whole ball in one step, off its centre line.
    Effect through = MakeEffect(Shot(Vector3(-1, 1.3f, 0), Vector3(120, 0, 0), ball));
    through.Update(STEP);
    const EffectEvent* hit = CollisionEvent(through);
    ASSERT_NE(hit, nullptr);
    const float x = -std::sqrt(0.25f - 0.09f);
    ExpectNear(hit->position, Vector3(x, 1.3f, 0), 1e-5f, "where the path meets the ball");
    ExpectNear(hit->normal, Vector3(x, 0.3f, 0) * 2.0f, 1e-5f, "the radius there");
    // Mirrored about the normal.
    const Vector3 n = hit->normal;
    ExpectNear(ParticleVelocity(through), Vector3(120, 0, 0) - n * (2.0f * Dot(Vector3(120, 0, 0), n)), 1e-3f,
               "bounced");

    // Past it, and born inside it (taken out along the radius).
    Effect past = MakeEffect(Shot(Vector3(-1, 1.51f, 0), Vector3(120, 0, 0), ball));
    past.Update(STEP);
    EXPECT_EQ(CollisionEvent(past), nullptr);
    Effect inside = MakeEffect(Shot(Vector3(0.1f, 1.0f, 0), Vector3(0, 0, 0.01f), ball));
    inside.Update(STEP);
    ASSERT_NE(CollisionEvent(inside), nullptr);
    ExpectNear(ParticlePosition(inside), Vector3(0.5f, 1, 0), 1e-5f, "out along the radius");
}

// A 3 x 3 grid over [0, 2] x [0, 2]: heights 0 at the corners, 1 on the
// edges' middles and 2 at the centre, so the ground has a peak and ridges
// between the samples.
HeightGrid Hill()
{
    HeightGrid grid;
    grid.columns = 3;
    grid.rows = 3;
    grid.width = 2.0f;
    grid.depth = 2.0f;
    grid.heights = {0, 1, 0, 1, 2, 1, 0, 1, 0};
    return grid;
}

TEST(EffectCollision, HeightGridBetweenItsSamples)
{
    // One cell over [0, 1] x [0, 1], raised at one corner only, so that its
    // two triangles are not one plane: over the half u >= v (cut along the
    // diagonal from (0, 0) to (1, 1)) the height is h00 + u (h10 - h00) +
    // v (h11 - h10) = u - v, normal (-1, 1, 1) / sqrt 3; over the other half
    // it is 0. (Bilinear heights would give u (1 - v) instead.)
    HeightGrid corner;
    corner.columns = corner.rows = 2;
    corner.heights = {0, 1, 0, 0};
    Effect drop = MakeEffect(Shot(Vector3(0.75f, 1.5f, 0.25f), Vector3(0, -90, 0), EffectCollider::Ground(corner)));
    drop.Update(STEP);
    const EffectEvent* hit = CollisionEvent(drop);
    ASSERT_NE(hit, nullptr);
    ExpectNear(hit->position, Vector3(0.75f, 0.5f, 0.25f), 1e-5f, "landed between the samples");
    const float s = 1.0f / std::sqrt(3.0f);
    ExpectNear(hit->normal, Vector3(-s, s, s), 1e-5f, "the triangle's normal");
    Effect other = MakeEffect(Shot(Vector3(0.25f, 1.5f, 0.75f), Vector3(0, -90, 0), EffectCollider::Ground(corner)));
    other.Update(STEP);
    ASSERT_NE(CollisionEvent(other), nullptr);
    ExpectNear(CollisionEvent(other)->position, Vector3(0.25f, 0.0f, 0.75f), 1e-5f, "the flat half");
    ExpectNear(CollisionEvent(other)->normal, Vector3(0, 1, 0), 1e-6f, "the flat half's normal");

    // Level across the ridge at y = 1.4 along z = 0.5, in one step from
    // x = 0.2 to 1.8, where the ground is 0.7 at both ends: it rises as
    // x + 0.5 to 1.5 at x = 1, so the path meets it at x = 0.9.
    Effect across = MakeEffect(Shot(Vector3(0.2f, 1.4f, 0.5f), Vector3(96, 0, 0), EffectCollider::Ground(Hill())));
    across.Update(STEP);
    const EffectEvent* ridge = CollisionEvent(across);
    ASSERT_NE(ridge, nullptr);
    ExpectNear(ridge->position, Vector3(0.9f, 1.4f, 0.5f), 1e-5f, "stopped at the ridge");

    // Beside the grid's rectangle nothing is in the way.
    Effect beside = MakeEffect(Shot(Vector3(-0.5f, 1.0f, 1.0f), Vector3(0, -300, 0), EffectCollider::Ground(Hill())));
    beside.Update(STEP);
    EXPECT_EQ(CollisionEvent(beside), nullptr);
}

TEST(EffectCollision, StuckParticlesStayWhereTheyHitWhateverTheForces)
{
    LayerSettings layer = Shot(Vector3(0, 1, 0), Vector3(0, -30, 0), EffectCollider::Plane(Vector3(), Vector3(0, 1, 0)));
    layer.collisionResponse = COLLISION_STICK;
    layer.forces = {EffectForce::Gravity(Vector3(0, -9.8f, 0)), EffectForce::Constant(Vector3(5, 0, 3))};
    Effect effect = MakeEffect(layer);
    int hits = 0, step = 0;
    while (hits == 0 && step++ < 60) {
        effect.Update(STEP);
        hits += CollisionEvent(effect) != nullptr;
    }
    ASSERT_EQ(hits, 1);
    const Vector3 landed = ParticlePosition(effect);
    EXPECT_EQ(landed.y, 0.0f);
    for (int n = 0; n < 120; ++n) {
        effect.Update(STEP);
        EXPECT_EQ(CollisionEvent(effect), nullptr) << "a stuck particle hits nothing more";
    }
    EXPECT_EQ(ParticlePosition(effect), landed);
    EXPECT_EQ(ParticleVelocity(effect), Vector3());
    EXPECT_EQ(effect.Layer(0).Pool().Data(ATTRIBUTE_PREVIOUS_X)[0], landed.x);
}

TEST(EffectCollision, DyingParticlesDieInTheStepTheyHit)
{
    LayerSettings layer = Shot(Vector3(0.2f, 1, 0), Vector3(0, -45, 0), EffectCollider::Plane(Vector3(), Vector3(0, 1, 0)));
    layer.collisionResponse = COLLISION_DIE;
    Effect effect = MakeEffect(layer);
    // 0.75 units a step: above the plane after the first step, through it
    // in the second.
    effect.Update(STEP);
    EXPECT_EQ(effect.ParticleCount(), 1);
    effect.Update(STEP);
    EXPECT_EQ(effect.ParticleCount(), 0);
    const EffectEventList& events = effect.Layer(0).Events();
    ASSERT_EQ(events.Count(), 2);
    EXPECT_EQ(events[0].kind, EVENT_COLLISION);
    EXPECT_EQ(events[1].kind, EVENT_DEATH);
    ExpectNear(events[1].position, Vector3(0.2f, 0, 0), 1e-6f, "dies where it hit");
    ExpectNear(events[0].velocity, Vector3(0, -45, 0), 1e-4f, "the velocity it hit with");
}

// A particle resting under gravity on a flat top neither sinks step by step
// nor jitters off it.
TEST(EffectCollision, RestingParticlesStayOnTheSurface)
{
    HeightGrid flat = Hill();
    flat.heights.assign(9, 0.25f);
    const struct {
        const char* name;
        EffectCollider collider;
        float surface;
    } cases[] = {
        {"plane", EffectCollider::Plane(Vector3(0, 0.25f, 0), Vector3(0, 1, 0)), 0.25f},
        {"box", EffectCollider::Box(Vector3(0, -0.25f, 0), Vector3(3, 0.5f, 3), Vector3(0, 0, 1), 0.0f), 0.25f},
        {"turned box", EffectCollider::Box(Vector3(0, -0.25f, 0), Vector3(3, 0.5f, 3), Vector3(0, 1, 0), 33.0f), 0.25f},
        {"height grid", EffectCollider::Ground(flat), 0.25f},
    };
    for (const auto& c : cases) {
        for (float restitution : {0.0f, 0.5f}) {
            LayerSettings layer = Shot(Vector3(0.7f, 1.0f, 0.6f), Vector3(), c.collider);
            layer.restitution = restitution;
            layer.forces.push_back(EffectForce::Gravity(Vector3(0, -9.8f, 0)));
            Effect effect = MakeEffect(layer);
            // Settled after its bounces.
            effect.Update(3.0f);
            float low = 1e9f, high = -1e9f;
            for (int n = 0; n < 300; ++n) {
                effect.Update(STEP);
                low = std::min(low, ParticlePosition(effect).y);
                high = std::max(high, ParticlePosition(effect).y);
            }
            EXPECT_GE(low, c.surface) << c.name;
            EXPECT_LT(high, c.surface + 1e-5f) << c.name;
            EXPECT_NEAR(ParticlePosition(effect).x, 0.7f, 1e-5f) << c.name;
        }
    }
}

TEST(EffectCollision, TheEarliestHitAlongThePathWins)
{
    const EffectCollider floor = EffectCollider::Plane(Vector3(), Vector3(0, 1, 0));
    const EffectCollider shelf = EffectCollider::Box(Vector3(0, 1, 0), Vector3(1, 0.1f, 1));
    const EffectCollider ball = EffectCollider::Sphere(Vector3(0, 2.5f, 0), 0.3f);
    for (int order = 0; order < 2; ++order) {
        // Down through the ball, the shelf and the floor in one step.
        LayerSettings layer = Shot(Vector3(0, 3, 0), Vector3(0, -240, 0), floor);
        layer.colliders = order == 0 ? std::vector<EffectCollider>{floor, shelf, ball}
                                     : std::vector<EffectCollider>{shelf, ball, floor};
        Effect effect = MakeEffect(layer);
        effect.Update(STEP);
        ASSERT_NE(CollisionEvent(effect), nullptr);
        ExpectNear(CollisionEvent(effect)->position, Vector3(0, 2.8f, 0), 1e-5f, "on top of the ball");
        // Without the ball, the shelf.
        layer.colliders = {floor, shelf};
        Effect lower = MakeEffect(layer);
        lower.Update(STEP);
        ASSERT_NE(CollisionEvent(lower), nullptr);
        ExpectNear(CollisionEvent(lower)->position, Vector3(0, 1.1f, 0), 1e-5f, "on the shelf");
    }
}

// A path across several blocks of cells of a large grid, low over flat
// ground into a ridge far along it; and a path that stays in one cell of a
// slope, below the cell's highest corner but above the ground.
TEST(EffectCollision, HeightGridPathsAcrossBlocksAndWithinCells)
{
    // 1 m cells over [0, 40] x [0, 40] (blocks of 8 x 8), flat at 0 but for
    // a ridge of height 2 along x = 34: from x = 33 the ground rises as
    // 2 (x - 33).
    HeightGrid ridge;
    ridge.columns = ridge.rows = 41;
    ridge.width = ridge.depth = 40.0f;
    ridge.heights.assign(41 * 41, 0.0f);
    for (int row = 0; row < 41; ++row)
        ridge.heights[static_cast<std::size_t>(row) * 41 + 34] = 2.0f;
    Effect across = MakeEffect(Shot(Vector3(5, 1, 20.5f), Vector3(1890, 0, 0), EffectCollider::Ground(ridge)));
    across.Update(STEP);
    ASSERT_NE(CollisionEvent(across), nullptr);
    ExpectNear(CollisionEvent(across)->position, Vector3(33.5f, 1, 20.5f), 1e-4f, "stopped on the ridge's side");

    // In the cell [33, 34] x [20, 21], from 0.5 m above the ground to 0.1 m
    // above it: below the corners of height 2, never below the ground.
    const Vector3 start(33.5f, 1.5f, 20.5f), end(33.6f, 1.3f, 20.5f);
    Effect above = MakeEffect(Shot(start, (end - start) * 60.0f, EffectCollider::Ground(ridge)));
    above.Update(STEP);
    EXPECT_EQ(CollisionEvent(above), nullptr);
    ExpectNear(ParticlePosition(above), end, 1e-5f, "moved freely");
}

// The marks have a bit for each of the first 31 colliders and one for all
// the rest: colliders far down the list still stop particles, the earliest
// hit still wins.
TEST(EffectCollision, CollidersPastTheThirtyFirstStillCollide)
{
    std::vector<EffectCollider> colliders;
    for (int k = 0; k < 33; ++k)
        colliders.push_back(EffectCollider::Sphere(Vector3(100.0f + 3.0f * k, 0, 0), 1.0f));
    const EffectCollider shelf = EffectCollider::Box(Vector3(1, 2.5f, 1), Vector3(1, 0.1f, 1));
    Effect onGround = MakeEffect([&] {
        LayerSettings layer = Shot(Vector3(0.9f, 4, 1.2f), Vector3(0, -240, 0), EffectCollider::Ground(Hill()));
        layer.colliders.insert(layer.colliders.begin(), colliders.begin(), colliders.end());
        return layer;
    }());
    onGround.Update(STEP);
    ASSERT_NE(CollisionEvent(onGround), nullptr);
    float height = 0.0f;
    ASSERT_TRUE(Hill().HeightAt(0.9f, 1.2f, height));
    EXPECT_NEAR(CollisionEvent(onGround)->position.y, height, 1e-5f) << "on the grid, the 34th collider";

    for (int order = 0; order < 2; ++order) {
        LayerSettings layer = Shot(Vector3(0.9f, 4, 1.2f), Vector3(0, -240, 0), shelf);
        layer.colliders = colliders;
        if (order == 0)
            layer.colliders.insert(layer.colliders.end(), {EffectCollider::Ground(Hill()), shelf});
        else
            layer.colliders.insert(layer.colliders.end(), {shelf, EffectCollider::Ground(Hill())});
        Effect effect = MakeEffect(layer);
        effect.Update(STEP);
        ASSERT_NE(CollisionEvent(effect), nullptr);
        ExpectNear(CollisionEvent(effect)->position, Vector3(0.9f, 2.6f, 1.2f), 1e-5f, "on the shelf above the grid");
    }

    // Near a ball that shares the last bit with the grid, missing both.
    LayerSettings beside = Shot(Vector3(-0.5f, 3, 1), Vector3(0, -120, 0), EffectCollider::Ground(Hill()));
    beside.colliders.insert(beside.colliders.begin(), colliders.begin(), colliders.begin() + 31);
    beside.colliders.insert(beside.colliders.begin() + 31, EffectCollider::Sphere(Vector3(-0.9f, 2, 1.4f), 0.5f));
    Effect missing = MakeEffect(beside);
    missing.Update(STEP);
    EXPECT_EQ(CollisionEvent(missing), nullptr);
    ExpectNear(ParticlePosition(missing), Vector3(-0.5f, 1, 1), 1e-5f, "passed by");
}

// A particle that starts behind two planes at once is taken out onto the
// first of them in the list.
TEST(EffectCollision, OnATieTheFirstColliderInTheListWins)
{
    const EffectCollider floor = EffectCollider::Plane(Vector3(), Vector3(0, 1, 0));
    const EffectCollider wall = EffectCollider::Plane(Vector3(), Vector3(1, 0, 0));
    for (int order = 0; order < 2; ++order) {
        LayerSettings layer = Shot(Vector3(-1, -1, 0), Vector3(0, 0, 6), floor);
        layer.colliders = order == 0 ? std::vector<EffectCollider>{floor, wall} : std::vector<EffectCollider>{wall, floor};
        Effect effect = MakeEffect(layer);
        effect.Update(STEP);
        ASSERT_NE(CollisionEvent(effect), nullptr);
        ExpectNear(CollisionEvent(effect)->normal, order == 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0), 0.0f,
                   "the first one's normal");
    }
}

// Colliders sit in the effect's space: moving the effect moves them.
TEST(EffectCollision, CollidersMoveWithTheEffect)
{
    EffectSettings settings;
    settings.position = Vector3(0, 5, 0);
    settings.layers.push_back(Shot(Vector3(), Vector3(0, -30, 0), EffectCollider::Plane(Vector3(0, -1, 0), Vector3(0, 1, 0))));
    settings.layers[0].collisionResponse = COLLISION_STICK;
    Effect effect(settings);
    for (int n = 0; n < 10; ++n)
        effect.Update(STEP);
    EXPECT_NEAR(ParticlePosition(effect).y, 4.0f, 1e-5f);
}

TEST(EffectCollision, OddCollidersAndSettingsAreTakenSafely)
{
    const float nan = std::nanf("");
    HeightGrid holey = Hill();
    holey.heights[4] = nan;  // the peak counts as the lowest height, 0
    HeightGrid short_ = Hill();
    short_.heights.pop_back();
    LayerSettings layer = Shot(Vector3(1, 0.5f, 1), Vector3(0, -60, 0), EffectCollider::Ground(holey));
    layer.colliders.push_back(EffectCollider::Plane(Vector3(), Vector3()));
    layer.colliders.push_back(EffectCollider::Sphere(Vector3(nan, 0, 0), 1));
    layer.colliders.push_back(EffectCollider::Ground(short_));
    layer.colliders.push_back(EffectCollider::Box(Vector3(5, 0, 0), Vector3(-1, -1, -1), Vector3(), 40.0f));
    layer.restitution = 7.0f;
    layer.friction = nan;
    Effect effect = MakeEffect(layer);
    EXPECT_EQ(effect.Layer(0).Settings().restitution, 1.0f);
    EXPECT_EQ(effect.Layer(0).Settings().friction, 0.0f);
    effect.Update(STEP);
    ASSERT_NE(CollisionEvent(effect), nullptr);
    EXPECT_NEAR(CollisionEvent(effect)->position.y, 0.0f, 1e-5f);
    // The negative box counts by its size.
    Effect boxed = MakeEffect(Shot(Vector3(3, 0, 0), Vector3(240, 0, 0), layer.colliders.back()));
    boxed.Update(STEP);
    ASSERT_NE(CollisionEvent(boxed), nullptr);
    EXPECT_NEAR(CollisionEvent(boxed)->position.x, 4.0f, 1e-5f);
}

TEST(HeightGridBuilder, PictureGreysBecomeHeights)
{
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.format = PICTURE_RGB;
    picture.components = 3;
    // Top row: black, grey, white; bottom row: red only (grey 85), 51, 204.
    picture.pixels = {0, 0, 0, 128, 128, 128, 255, 255, 255, 255, 0, 0, 51, 51, 51, 204, 204, 204};
    const HeightGrid grid = HeightGridFromPicture(picture, -1, 2, 4, 1, 1.0f, 3.0f);
    ASSERT_TRUE(grid.IsValid());
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 2);
    const float expected[] = {1.0f, 1.0f + 2.0f * 128 / 255, 3.0f, 1.0f + 2.0f / 3, 1.0f + 2.0f * 51 / 255,
                              1.0f + 2.0f * 204 / 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(grid.heights[i], expected[i], 1e-5f) << i;
    // The top row at minZ, the left column at minX.
    float height;
    ASSERT_TRUE(grid.HeightAt(3.0f, 2.0f, height));
    EXPECT_NEAR(height, 3.0f, 1e-5f);

    Picture tiny = picture;
    tiny.pixels.pop_back();
    EXPECT_FALSE(HeightGridFromPicture(tiny, 0, 0, 1, 1, 0, 1).IsValid());
    tiny = picture;
    tiny.levelCount = 1;
    EXPECT_FALSE(HeightGridFromPicture(tiny, 0, 0, 1, 1, 0, 1).IsValid());
    EXPECT_FALSE(HeightGridFromPictureFile("tests/data/no such picture.png", 0, 0, 1, 1, 0, 1).IsValid());
}

TEST(HeightGridBuilder, ModelGroundSampledFromAbove)
{
    // A ramp quad from y = 0 at x = 0 to y = 2 at x = 2 over z in [0, 2],
    // and a roof triangle at y = 5 above the ramp near (2, 2).
    EngineModel model;
    model.subObjects.resize(1);
    ModelSubObject& sub = model.subObjects[0];
    auto vertex = [](float x, float y, float z) {
        ModelVertex v;
        v.x = x;
        v.y = y;
        v.z = z;
        return v;
    };
    sub.vertices = {vertex(0, 0, 0), vertex(2, 2, 0), vertex(2, 2, 2), vertex(0, 0, 2),
                    vertex(1.2f, 5, 1.7f), vertex(2.6f, 5, 1.7f), vertex(2.6f, 5, 2.6f)};
    ModelFace quad;
    quad.a = 0;
    quad.b = 1;
    quad.c = 2;
    quad.d = 3;
    ModelFace roof;
    roof.a = 4;
    roof.b = 5;
    roof.c = 6;
    sub.faces = {quad, roof};
    // Samples every 0.5 over [-0.5, 2] x [0, 2].
    const HeightGrid grid = HeightGridFromEngineModel(model, 6, 5, -0.5f, 0.0f, 2.5f, 2.0f, -9.0f);
    ASSERT_TRUE(grid.IsValid());
    auto at = [&](int column, int row) { return grid.heights[static_cast<std::size_t>(row) * 6 + column]; };
    EXPECT_EQ(at(0, 2), -9.0f) << "beside the model";
    EXPECT_NEAR(at(1, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(at(3, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(at(4, 4), 1.5f, 1e-6f);
    EXPECT_NEAR(at(5, 3), 2.0f, 1e-6f) << "beside the roof";
    EXPECT_NEAR(at(5, 4), 5.0f, 1e-6f) << "the roof above the ramp";
    EXPECT_FALSE(HeightGridFromEngineModel(model, 1, 5, 0, 0, 1, 1, 0).IsValid());
}

}
