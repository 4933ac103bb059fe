#pragma once

#include <GL/glew.h>

// The scene's depth buffer copied into a depth texture, for soft particles
// to compare their fragments with. The texture is sized to the viewport:
// made on the first Copy and made anew only when the viewport's size
// changes, so copying frame after frame allocates nothing. Owns its
// texture; needs a current GL context.
class EffectSceneDepth {
public:
    EffectSceneDepth() = default;
    ~EffectSceneDepth();
    EffectSceneDepth(const EffectSceneDepth&) = delete;
    EffectSceneDepth& operator=(const EffectSceneDepth&) = delete;

    // True when GL has depth textures and fragment programs.
    static bool Supported();

    // Copies the depth buffer within the current viewport (the scene drawn so
    // far) into the texture. Leaves the texture bindings and the active unit
    // as it found them. Does nothing where depth textures are missing.
    void Copy();

    // The texture holding the last copy; 0 before the first.
    GLuint Texture() const { return texture; }
    // The viewport the last copy was taken from (x, y, width, height).
    const GLint* Viewport() const { return viewport; }
    // The texture's size in texels (at least the viewport's: a power of two
    // each way where GL wants one).
    int TextureWidth() const { return textureWidth; }
    int TextureHeight() const { return textureHeight; }

private:
    GLuint texture = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    int textureWidth = 0;
    int textureHeight = 0;
};
