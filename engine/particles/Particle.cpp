/*
 * Sends one particle to immediate-mode GL as a coloured point or a camera-facing textured quad,
 * inside a glBegin block the caller opened.
 */
#include "particles/Particle.h"

#include <GL/glew.h>

void Particle::DrawPoint() const
{
    glColor4f(color[0], color[1], color[2], color[3]);
    glVertex3f(position.x, position.y, position.z);
}

void Particle::DrawBillboard(const Vector3& right, const Vector3& up) const
{
    glColor4f(color[0], color[1], color[2], color[3]);
    // Corners are position ± (up+right) and ± (right−up), scaled per axis by size, so the quad
    // spans twice size: right (1,0,0), up (0,1,0) and size (1,2,1) give x −1..1, y −2..2.
    Vector3 a((up.x + right.x) * size.x, (up.y + right.y) * size.y, (up.z + right.z) * size.z);
    Vector3 b((right.x - up.x) * size.x, (right.y - up.y) * size.y, (right.z - up.z) * size.z);
    Vector3 c((up.x - right.x) * size.x, (up.y - right.y) * size.y, (up.z - right.z) * size.z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(position.x - a.x, position.y - a.y, position.z - a.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(position.x + b.x, position.y + b.y, position.z + b.z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(position.x + a.x, position.y + a.y, position.z + a.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(position.x + c.x, position.y + c.y, position.z + c.z);
}
