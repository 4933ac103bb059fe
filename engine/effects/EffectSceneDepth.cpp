/*
 * Keeps a depth-texture copy of the current viewport for soft particles. Copy makes or resizes the
 * texture when the viewport size changes, rounding each side up to a power of two where the GL
 * needs it, and copies the depth buffer into it on each call. Supported gates Copy on the
 * extensions the soft programs also need. The texture is freed with the object.
 */
#include "effects/EffectSceneDepth.h"

namespace {

// Without non-power-of-two textures a side of 600 becomes 1024.
int TextureSide(int side)
{
    if (GLEW_ARB_texture_non_power_of_two || GLEW_VERSION_2_0)
        return side;
    int power = 1;
    while (power < side)
        power *= 2;
    return power;
}

} // namespace

EffectSceneDepth::~EffectSceneDepth()
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
}

bool EffectSceneDepth::Supported()
{
    return GLEW_ARB_depth_texture && GLEW_ARB_shader_objects && GLEW_ARB_fragment_shader && GLEW_ARB_multitexture;
}

void EffectSceneDepth::Copy()
{
    if (!Supported())
        return;
    GLint now[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, now);
    // A zero-sized viewport copies nothing and leaves the texture as it was.
    if (now[2] <= 0 || now[3] <= 0)
        return;
    // Restores the caller's active unit and texture binding at the end.
    glPushAttrib(GL_TEXTURE_BIT);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // Only a change of size reallocates; a moved origin is just stored and copied from.
    bool resized = texture == 0 || now[2] != viewport[2] || now[3] != viewport[3];
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (resized) {
        textureWidth = TextureSide(now[2]);
        textureHeight = TextureSide(now[3]);
        // A null pointer allocates storage without uploading anything.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, textureWidth, textureHeight, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Nearest filtering keeps the depths unmixed at the edges of objects.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Read as plain depths, not compared as a shadow map is.
        if (GLEW_ARB_shadow)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_LUMINANCE);
    }
    for (int i = 0; i < 4; ++i)
        viewport[i] = now[i];
    // Fills the lower-left, viewport-sized part of the texture; a rounded-up texture keeps its
    // extra texels unwritten.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], viewport[2], viewport[3]);
    glPopAttrib();
}
