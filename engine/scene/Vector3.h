#pragma once

// Three floats x, y, z: positions, directions, velocities, sizes, colours and
// Euler-angle triples. Rotations take degrees.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

    // Leaves a vector of length exactly 0 or exactly 1 as it is; otherwise
    // multiplies each component by 1 / length.
    void NormalizeInPlace();
    // A copy passed through NormalizeInPlace.
    Vector3 Normalized() const;

    // Rotations about the coordinate axes, right-handed, in degrees. 0 degrees
    // returns the vector unchanged, bit for bit.
    Vector3 RotateX(float degrees) const;
    Vector3 RotateY(float degrees) const;
    Vector3 RotateZ(float degrees) const;
    void RotateXInPlace(float degrees);
    void RotateYInPlace(float degrees);
    void RotateZInPlace(float degrees);
    // Rotation about an arbitrary axis (normalized by the NormalizeInPlace
    // rules, so a zero axis stays zero), the same matrix glRotatef builds.
    Vector3 RotateAboutAxis(float degrees, Vector3 axis) const;
    void RotateAboutAxisInPlace(float degrees, const Vector3& axis);

    // A unit normal mapped from -1..1 into 0..1 per component.
    Vector3 RangeCompressed() const;
    // (s·x, s·y, s·z).
    Vector3 Scaled(float s) const { return Vector3(s * x, s * y, s * z); }
    // Exact per-component equality; any NaN component makes them unequal.
    bool Equals(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator-(const Vector3& v) { return Vector3(-v.x, -v.y, -v.z); }
inline Vector3 operator*(const Vector3& v, float s) { return Vector3(v.x * s, v.y * s, v.z * s); }
inline Vector3 operator*(float s, const Vector3& v) { return Vector3(v.x * s, v.y * s, v.z * s); }
inline bool operator==(const Vector3& a, const Vector3& b) { return a.Equals(b); }
inline bool operator!=(const Vector3& a, const Vector3& b) { return !a.Equals(b); }

Vector3 Cross(const Vector3& a, const Vector3& b);
float Dot(const Vector3& a, const Vector3& b);
float Length(const Vector3& v);
// v / Length(v); a zero vector gives the zero vector.
Vector3 Normalize(const Vector3& v);
// Normalize(Cross(p2 - p0, p1 - p0)) of the first three corners.
Vector3 PolygonNormal(const Vector3* polygon);
// Length(b - a).
float Distance(const Vector3& a, const Vector3& b);
// The angle in radians, 0..pi; 0 when either vector has length 0.
float AngleBetween(const Vector3& a, const Vector3& b);
// The point of the segment a-b closest to p.
Vector3 NearestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);
// The d of the plane with this normal through this point: -Dot(normal, point).
float PlaneOffset(const Vector3& normal, const Vector3& point);
Vector3 Add(const Vector3& a, const Vector3& b);
Vector3 Add(float ax, float ay, float az, float bx, float by, float bz);
Vector3 Subtract(const Vector3& a, const Vector3& b);
Vector3 Subtract(float ax, float ay, float az, float bx, float by, float bz);
// Each component divided by s (no guard against 0).
Vector3 DivideByScalar(const Vector3& v, float s);
float Absolute(float f);
