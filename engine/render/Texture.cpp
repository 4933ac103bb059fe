/*
 * Loads picture files into GL textures for 2D drawing and draws each as one textured quad. Load
 * reads the file through LoadSurfacePicture, uploads it with SurfaceUpload, records the size,
 * picks built-in program 0 and lists the texture with the TextureManager. Every Draw variant ends
 * in DrawQuad, which sets up the matrix, colour and program, emits the quad and restores that
 * state. The destructor undoes Load's listing and deletes the texture.
 */
#include "render/Texture.h"

#include "core/Managers.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"
#include "render/SurfacePicture.h"
#include "render/TextureManager.h"
#include "render/TextureUpload.h"

#include <SDL/SDL.h>
#include <iostream>

namespace {
// With no region given, this makes DrawQuad's rotation centre half the picture's size.
const float WHOLE_PICTURE[4] = {1.0f, 1.0f, 0.0f, 0.0f}; // top, right, bottom, left
}

Texture::Texture(const std::string& fileName)
    : alpha(1.0f)
{
    Load(fileName);
}

Texture::Texture(const std::string& fileName, float alpha)
{
    Load(fileName);
    this->alpha = alpha;
}

Texture::~Texture()
{
    // When there is no TextureManager there is no list to leave.
    if (Managers::textureManager)
        Managers::textureManager->Unlist(this);
    // Only while a GL context exists: after SDL is shut down there is none.
    if (textureName != 0 && SDL_GetVideoSurface())
        glDeleteTextures(1, &textureName);
}

void Texture::Load(const std::string& name)
{
    std::cout << "Loading Texture: " << name << std::endl;
    Picture picture;
    // The picture is read before anything changes, so a failed load keeps the earlier texture,
    // file name and size.
    if (!LoadSurfacePicture(name.c_str(), picture)) {
        std::cout << "Failed to load the image: " << name << ", Error: " << SDL_GetError() << std::endl;
        return;
    }
    if (textureName != 0 && SDL_GetVideoSurface())
        glDeleteTextures(1, &textureName);

    fileName = name;
    // No anisotropy on this path: the pictures are drawn flat on the screen.
    textureName = UploadTexture(picture, SurfaceUpload(false));
    width = static_cast<float>(picture.width);
    height = static_cast<float>(picture.height);
    // Null when there is no shader manager or program 0 was not loaded. DrawQuad then colours with
    // glColor4f instead.
    shader = Managers::shaderManager ? Managers::shaderManager->GetShader(SHADER_SIMPLE_TEXTURE) : nullptr;
    if (Managers::textureManager)
        Managers::textureManager->Add(this);
}

void Texture::Draw(float x, float y, float scale, float rotation, float r, float g, float b, float a) const
{
    const float color[4] = {r, g, b, a};
    DrawQuad(x, y, nullptr, scale, rotation, color);
}

void Texture::DrawRegion(float x, float y, float top, float right, float bottom, float left, float scale,
                         float rotation, float r, float g, float b, float a) const
{
    const float region[4] = {top, right, bottom, left};
    const float color[4] = {r, g, b, a};
    DrawQuad(x, y, region, scale, rotation, color);
}

void Texture::DrawAtPosition(float scale, float rotation, float r, float g, float b, float a) const
{
    Draw(x, y, scale, rotation, r, g, b, a);
}

void Texture::DrawWithAlpha(float x, float y, float scale, float rotation, float r, float g, float b) const
{
    Draw(x, y, scale, rotation, r, g, b, alpha);
}

// One textured quad through program 0 with "colors"; region null is the whole
// picture. The texture's row 0 is the picture's top row, so t = 1 - v.
void Texture::DrawQuad(float x, float y, const float* region, float scale, float rotation, const float* color) const
{
    const float* part = region ? region : WHOLE_PICTURE;
    const float top = part[0], right = part[1], bottom = part[2], left = part[3];

    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTranslatef(x, y, 0.0f);
    if (rotation != 0.0f) {
        // About the centre of the drawn quad, which stays where it would be
        // without the rotation.
        float cx = 0.5f * (right - left) * width * scale;
        float cy = 0.5f * (top - bottom) * height * scale;
        glTranslatef(cx, cy, 0.0f);
        glRotatef(rotation, 0.0f, 0.0f, 1.0f);
        glTranslatef(-cx, -cy, 0.0f);
    }
    if (scale != 1.0f)
        glScalef(scale, scale, 0.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    if (shader) {
        shader->Bind();
        // Set after Bind because glUniform changes only the program that is current.
        glUniform4fARB(glGetUniformLocationARB(shader->GetProgram(), "colors"), color[0], color[1], color[2], color[3]);
    } else {
        glColor4f(color[0], color[1], color[2], color[3]);
    }

    glBegin(GL_QUADS);
    // Screen y grows downward from the top-left corner, so vertex (0, 0) takes t = 0, the
    // picture's top row.
    if (!region) {
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, height);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(width, height);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(width, 0.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
    } else {
        float w = (right - left) * width;
        float h = (top - bottom) * height;
        // Example: top 0.75 and bottom 0.25 on a 100-pixel-high picture give h = 50, with t
        // running from 0.25 at the top edge to 0.75 at the bottom.
        glTexCoord2f(left, 1.0f - top);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(right, 1.0f - top);
        glVertex2f(w, 0.0f);
        glTexCoord2f(right, 1.0f - bottom);
        glVertex2f(w, h);
        glTexCoord2f(left, 1.0f - bottom);
        glVertex2f(0.0f, h);
    }
    glEnd();

    // Leaves no program bound and the colour white, so later fixed-function drawing is not tinted.
    Shader::Unbind();
    glColor3f(1.0f, 1.0f, 1.0f);
    glPopMatrix();
}
