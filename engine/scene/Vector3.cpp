/*
 * Implements the Vector3 members and the free vector functions. The rotations take degrees and use
 * the sine and cosine from AngleOf, and the distances, angles and projections are built on Dot,
 * Cross and Length. The member rotations return new vectors, and each InPlace form assigns that
 * result back.
 */
#include "scene/Vector3.h"

#include "scene/Angle.h"

#include <cmath>

void Vector3::NormalizeInPlace()
{
    float length = Length(*this);
    // A length of exactly 0 is skipped because 1/0 is infinity and 0 times infinity would turn
    // every component into NaN. This multiplies by a reciprocal where Normalize divides, so the
    // two results can differ in the last bit.
    if (length == 1.0f || length == 0.0f)
        return;
    *this *= 1.0f / length;
}

Vector3 Vector3::Normalized() const
{
    Vector3 copy = *this;
    copy.NormalizeInPlace();
    return copy;
}

Vector3 Vector3::RotateX(float degrees) const
{
    if (degrees == 0.0f)
        return *this;
    SinCos a = AngleOf(degrees);
    return Vector3(x, a.c * y - a.s * z, a.s * y + a.c * z);
}

Vector3 Vector3::RotateY(float degrees) const
{
    if (degrees == 0.0f)
        return *this;
    SinCos a = AngleOf(degrees);
    return Vector3(a.c * x + a.s * z, y, a.c * z - a.s * x);
}

Vector3 Vector3::RotateZ(float degrees) const
{
    if (degrees == 0.0f)
        return *this;
    SinCos a = AngleOf(degrees);
    // RotateZ(90) of (1,0,0) gives (cos 90°, 1, 0), which is about (0,1,0).
    return Vector3(a.c * x - a.s * y, a.s * x + a.c * y, z);
}

void Vector3::RotateXInPlace(float degrees) { *this = RotateX(degrees); }
void Vector3::RotateYInPlace(float degrees) { *this = RotateY(degrees); }
void Vector3::RotateZInPlace(float degrees) { *this = RotateZ(degrees); }

Vector3 Vector3::RotateAboutAxis(float degrees, Vector3 axis) const
{
    if (degrees == 0.0f)
        return *this;
    // The axis arrives by value, so normalizing it here leaves the caller's vector alone, unlike
    // Transform::RotationAxis.
    axis.NormalizeInPlace();
    SinCos a = AngleOf(degrees);
    float t = 1.0f - a.c;
    float ax = axis.x, ay = axis.y, az = axis.z;
    // Rows of the rotation matrix (the columns of the glRotatef matrix).
    return Vector3((t * ax * ax + a.c) * x + (t * ax * ay - a.s * az) * y + (t * ax * az + a.s * ay) * z,
                   (t * ax * ay + a.s * az) * x + (t * ay * ay + a.c) * y + (t * ay * az - a.s * ax) * z,
                   (t * ax * az - a.s * ay) * x + (t * ay * az + a.s * ax) * y + (t * az * az + a.c) * z);
}

void Vector3::RotateAboutAxisInPlace(float degrees, const Vector3& axis)
{
    *this = RotateAboutAxis(degrees, axis);
}

Vector3 Vector3::RangeCompressed() const
{
    // (0,0,2) becomes (0,0,1) and then (0.5,0.5,1); a zero vector stays zero through Normalized
    // and comes out as (0.5,0.5,0.5).
    Vector3 n = Normalized();
    return Vector3(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f);
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    // Right-handed: Cross((1,0,0),(0,1,0)) is (0,0,1).
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Normalize(const Vector3& v)
{
    float length = Length(v);
    // A zero vector has no direction; dividing would spread NaN into every
    // position computed from it (a camera looking straight along its up vector,
    // a segment whose ends coincide).
    if (length == 0.0f)
        return Vector3();
    return Vector3(v.x / length, v.y / length, v.z / length);
}

Vector3 PolygonNormal(const Vector3* polygon)
{
    // The operand order makes (0,0,0), (1,0,0), (0,1,0) give Cross((0,1,0),(1,0,0)) = (0,0,-1).
    // Collinear corners give the zero vector.
    return Normalize(Cross(polygon[2] - polygon[0], polygon[1] - polygon[0]));
}

float Distance(const Vector3& a, const Vector3& b)
{
    return Length(b - a);
}

float AngleBetween(const Vector3& a, const Vector3& b)
{
    float cosine = Dot(a, b) / (Length(a) * Length(b));
    // Rounding can push the cosine of (anti)parallel vectors just past ±1,
    // where acos has no answer; clamped, opposite vectors give pi, not 0.
    if (cosine > 1.0f)
        cosine = 1.0f;
    else if (cosine < -1.0f)
        cosine = -1.0f;
    float angle = std::acos(cosine);
    // A zero-length vector leaves NaN: no angle at all.
    if (std::isnan(angle))
        return 0.0f;
    return angle;
}

Vector3 NearestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    Vector3 dir = Normalize(b - a);
    float length = Distance(a, b);
    // t is the distance of p's projection from a along the segment. For a=(0,0,0), b=(4,0,0) and
    // p=(1,5,0), t is 1 and the result is (1,0,0). When a equals b, dir is zero, t is 0 and a
    // comes back.
    float t = Dot(dir, p - a);
    if (t <= 0.0f)
        return a;
    if (t >= length)
        return b;
    return a + dir * t;
}

float PlaneOffset(const Vector3& normal, const Vector3& point)
{
    // Every point q of the plane satisfies Dot(normal, q) + d = 0; normal (0,1,0) through (0,3,0)
    // gives -3.
    return -Dot(normal, point);
}

Vector3 Add(const Vector3& a, const Vector3& b) { return a + b; }

Vector3 Add(float ax, float ay, float az, float bx, float by, float bz)
{
    return Vector3(ax + bx, ay + by, az + bz);
}

Vector3 Subtract(const Vector3& a, const Vector3& b) { return a - b; }

Vector3 Subtract(float ax, float ay, float az, float bx, float by, float bz)
{
    return Vector3(ax - bx, ay - by, az - bz);
}

Vector3 DivideByScalar(const Vector3& v, float s)
{
    return Vector3(v.x / s, v.y / s, v.z / s);
}

float Absolute(float f)
{
    return f >= 0.0f ? f : -f;
}
