/*
 * Draws effect colliders with immediate-mode GL, either as line outlines of every collider kind or
 * as shaded solid boxes. Each shape sits at the effect's position plus the collider's point. Both
 * passes take box corners from one helper, which turns the half-size box about its axis, and both
 * switch texturing and lighting off and leave the colour white.
 */
#include "ColliderLines.h"

#include <GL/gl.h>
#include <cmath>

namespace {

const float PI = 3.14159265f;

void Vertex(const Vector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// `v` turned `degrees` about the unit `axis` (right-handed).
Vector3 Turned(const Vector3& v, const Vector3& axis, float degrees)
{
    // Rodrigues' rotation: v cos a + (axis × v) sin a + axis (axis · v)(1 − cos a), which holds
    // only for a unit axis.
    const float a = degrees * PI / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

// Two unit vectors across `normal` (unit), at right angles to each other.
void Across(const Vector3& normal, Vector3& u, Vector3& w)
{
    // The helper vector must not be parallel to the normal, or the cross product would be zero; y
    // serves unless |normal.y| ≥ 0.9 (within about 26 degrees of the y axis), then x.
    const Vector3 other = std::fabs(normal.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    u = Cross(normal, other).Normalized();
    // n and u are unit and at right angles, so w is already unit length and needs no normalizing.
    w = Cross(normal, u);
}

void Circle(const Vector3& center, const Vector3& u, const Vector3& w, float radius)
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 32; ++k) {
        const float a = 2.0f * PI * static_cast<float>(k) / 32.0f;
        Vertex(center + u * (radius * std::cos(a)) + w * (radius * std::sin(a)));
    }
    glEnd();
}

void DrawPlane(const EffectCollider& c, const Vector3& at)
{
    const Vector3 n = c.normal.Normalized();
    Vector3 u, w;
    Across(n, u, w);
    // The square is 6 units across (half 3), centred on the plane's point lifted 0.02 along the
    // normal.
    const Vector3 center = at + c.point + n * 0.02f;
    const float half = 3.0f;
    glBegin(GL_LINE_LOOP);
    Vertex(center + u * half + w * half);
    Vertex(center - u * half + w * half);
    Vertex(center - u * half - w * half);
    Vertex(center + u * half - w * half);
    glEnd();
}

// The corners of a box collider, corner k at -/+ half size by its bits
// (1: x, 2: y, 4: z), turned and placed in the world.
void BoxCorners(const EffectCollider& c, const Vector3& at, Vector3 corner[8])
{
    const float length = Length(c.axis);
    // A zero axis leaves the box unturned: any axis with 0 degrees.
    const Vector3 axis = length > 0.0f ? c.axis * (1.0f / length) : Vector3(0, 1, 0);
    const float degrees = length > 0.0f ? c.angle : 0.0f;
    for (int k = 0; k < 8; ++k) {
        // Example: k = 5 (bits 1 and 4) gives (+hx, −hy, +hz).
        const Vector3 local((k & 1 ? 1.0f : -1.0f) * c.halfSize.x, (k & 2 ? 1.0f : -1.0f) * c.halfSize.y,
                            (k & 4 ? 1.0f : -1.0f) * c.halfSize.z);
        corner[k] = at + c.point + Turned(local, axis, degrees);
    }
}

void DrawBox(const EffectCollider& c, const Vector3& at)
{
    Vector3 corner[8];
    BoxCorners(c, at, corner);
    glBegin(GL_LINES);
    // Each edge joins two corners that differ in one bit; taking it only from the corner with that
    // bit clear draws each of the 12 edges once (8 corners × 3 bits / 2).
    for (int k = 0; k < 8; ++k)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(k & bit)) {
                Vertex(corner[k]);
                Vertex(corner[k | bit]);
            }
    glEnd();
}

void DrawSphere(const EffectCollider& c, const Vector3& at)
{
    const Vector3 center = at + c.point;
    // Three circles in the xy, xz and yz planes; spheres are never turned.
    Circle(center, Vector3(1, 0, 0), Vector3(0, 1, 0), c.radius);
    Circle(center, Vector3(1, 0, 0), Vector3(0, 0, 1), c.radius);
    Circle(center, Vector3(0, 1, 0), Vector3(0, 0, 1), c.radius);
}

void DrawGrid(const HeightGrid& grid, const Vector3& at)
{
    if (!grid.IsValid())
        return;
    auto sample = [&](int column, int row) {
        // Columns spread evenly from minX to minX + width, so the last column lies on the far
        // edge; heights are stored row after row.
        const float x = grid.minX + grid.width * static_cast<float>(column) / static_cast<float>(grid.columns - 1);
        const float z = grid.minZ + grid.depth * static_cast<float>(row) / static_cast<float>(grid.rows - 1);
        return at + Vector3(x, grid.heights[static_cast<size_t>(row * grid.columns + column)], z);
    };
    for (int row = 0; row < grid.rows; ++row) {
        glBegin(GL_LINE_STRIP);
        for (int column = 0; column < grid.columns; ++column)
            Vertex(sample(column, row));
        glEnd();
    }
    for (int column = 0; column < grid.columns; ++column) {
        glBegin(GL_LINE_STRIP);
        for (int row = 0; row < grid.rows; ++row)
            Vertex(sample(column, row));
        glEnd();
    }
}

}

void DrawColliders(const std::vector<Effect*>& effects)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.85f, 0.2f);
    for (const Effect* effect : effects) {
        const Vector3 at = effect->Position();
        for (int l = 0; l < effect->LayerCount(); ++l)
            for (const EffectCollider& collider : effect->Layer(l).Settings().colliders) {
                switch (collider.kind) {
                case COLLIDER_PLANE:
                    DrawPlane(collider, at);
                    break;
                case COLLIDER_BOX:
                    DrawBox(collider, at);
                    break;
                case COLLIDER_SPHERE:
                    DrawSphere(collider, at);
                    break;
                case COLLIDER_HEIGHT_GRID:
                    DrawGrid(collider.grid, at);
                    break;
                }
            }
    }
    glColor3f(1.0f, 1.0f, 1.0f);
}

void DrawColliderBoxes(const std::vector<Effect*>& effects)
{
    // Each face by its corners, with a shade: the top lightest.
    static const int FACES[6][4] = {{2, 3, 7, 6}, {0, 4, 5, 1}, {1, 5, 7, 3}, {0, 2, 6, 4}, {4, 6, 7, 5}, {0, 1, 3, 2}};
    // Face f takes shade f; the corner indices follow BoxCorners' bits, so {2, 3, 7, 6}, all with
    // bit 2 set, is the +y top with shade 1.0 and {0, 4, 5, 1} the −y bottom.
    static const float SHADES[6] = {1.0f, 0.35f, 0.75f, 0.6f, 0.85f, 0.5f};
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // One glBegin covers every box: each face adds exactly four vertices, so GL_QUADS groups them
    // correctly across boxes.
    glBegin(GL_QUADS);
    for (const Effect* effect : effects)
        for (int l = 0; l < effect->LayerCount(); ++l)
            for (const EffectCollider& collider : effect->Layer(l).Settings().colliders) {
                if (collider.kind != COLLIDER_BOX)
                    continue;
                Vector3 corner[8];
                BoxCorners(collider, effect->Position(), corner);
                for (int f = 0; f < 6; ++f) {
                    const float shade = SHADES[f];
                    // A brown base scaled by the face's shade: the top is (0.32, 0.24, 0.16), the
                    // bottom (0.35) about (0.11, 0.08, 0.06).
                    glColor3f(0.32f * shade, 0.24f * shade, 0.16f * shade);
                    for (int k : FACES[f])
                        Vertex(corner[k]);
                }
            }
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
}
