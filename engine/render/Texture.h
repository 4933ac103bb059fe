#pragma once

#include <GL/glew.h>
#include <string>

class Shader;

// A picture for 2D drawing: its GL texture, size in pixels, a screen position,
// an alpha and the program that draws it. Loaded through SDL_image and listed
// with the TextureManager. Drawn after Begin2D, positions in pixels from the
// top-left corner.
class Texture {
public:
    // No picture: texture name 0, size 0, no shader.
    Texture() = default;
    // Alpha 1.0, then Load(fileName).
    explicit Texture(const std::string& fileName);
    // Load(fileName), then the given alpha.
    Texture(const std::string& fileName, float alpha);
    // Leaves the TextureManager's list and deletes its GL texture.
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Loads and uploads the picture with mipmaps, draws it with built-in
    // program 0 and lists it with the TextureManager. On failure prints why
    // and stays as it was.
    void Load(const std::string& fileName);

    // The whole picture at (x, y), scaled and turned by `rotation` degrees
    // about its centre, in colour (r, g, b, a).
    void Draw(float x, float y, float scale, float rotation, float r, float g, float b, float a) const;
    // Part of the picture: top, right, bottom, left in texture coordinates
    // 0..1 with 0 at the bottom edge and 1 at the top edge of the picture.
    void DrawRegion(float x, float y, float top, float right, float bottom, float left, float scale, float rotation,
                    float r, float g, float b, float a) const;
    // Draw at the texture's own x and y.
    void DrawAtPosition(float scale, float rotation, float r, float g, float b, float a) const;
    // Draw with the texture's own alpha.
    void DrawWithAlpha(float x, float y, float scale, float rotation, float r, float g, float b) const;

    GLuint GetTextureName() const { return textureName; }
    const std::string& GetFileName() const { return fileName; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    // The drawn quad changes size; the picture does not.
    void SetWidth(float value) { width = value; }
    void SetHeight(float value) { height = value; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }
    Shader* GetShader() const { return shader; }

private:
    void DrawQuad(float x, float y, const float* region, float scale, float rotation, const float* color) const;

    GLuint textureName = 0;
    std::string fileName;
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float alpha = 0.0f;
    Shader* shader = nullptr;
};
