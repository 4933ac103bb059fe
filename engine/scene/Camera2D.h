#pragma once

// A 2D offset camera: the translation (x, y) in pixels that the camera manager
// applies to the 2D overlay.
class Camera2D {
public:
    Camera2D() = default;
    Camera2D(float x, float y) : x(x), y(y) {}

    void Set(float newX, float newY) { x = newX; y = newY; }
    void MoveBy(float dx, float dy) { x += dx; y += dy; }
    float GetX() const { return x; }
    float GetY() const { return y; }

private:
    float x = 0.0f;
    float y = 0.0f;
};
