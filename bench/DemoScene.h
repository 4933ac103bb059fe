/*
 * Sets up the demo's window and managers once, then rebuilds its particle scene and issues it two
 * ways. DemoParticles drives the engine's emitters. BareParticles and BareGround copy particle and
 * model data into plain arrays once, then redraw them with direct GL calls. OpenDemoWindow must
 * run before the rest, because ApplyDemoCamera, BareParticles and the emitters read the Managers
 * globals it fills. BareParticles records the particles as they are when it is built, so the
 * particles should be drawn for some frames before it is constructed.
 */
#pragma once

// The demo's scene for the frame benchmarks: its particle systems configured
// as the demo does, and the same GL work issued without the engine (the
// particles and the ground from data captured once), to measure what the
// engine's own work adds.
#include "core/Managers.h"
#include "input/EventManager.h"
#include "models/EngineModel.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "render/GraphicsCore.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <iostream>
#include <vector>

// A 1024x768 window with the engine's shaders and the demo's camera, opened
// once per program; the start-up text is kept off the console.
inline void OpenDemoWindow()
{
    // Static flag: any later call returns at once, even if the first setup failed partway, because
    // the flag is set before the work.
    static bool open = false;
    if (open)
        return;
    open = true;
    SDL_Init(0);
    Managers::graphicsCore = new GraphicsCore();
    Managers::eventManager = new EventManager();
    Managers::utils = new Utils();
    Managers::shaderManager = new ShaderManager();
    Managers::camera = new Camera(); // the demo's viewpoint
    // Only std::cout is silenced; anything written through stdio still reaches the console.
    std::streambuf* console = std::cout.rdbuf(nullptr);
    Managers::graphicsCore->InitGraphics(1024, 768, 24, false, false);
    Managers::shaderManager->LoadBuiltinShaders();
    std::cout.rdbuf(console);
}

// The demo camera's view on a fresh modelview matrix.
inline void ApplyDemoCamera()
{
    // Selecting the modelview matrix first means the reset cannot hit the projection matrix if
    // earlier code left that one current.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Managers::camera->Apply();
}

// 1660 in all: the counts emitted below by rain, fire, spray, smoke and wanderer, in that order.
const int DEMO_PARTICLES = 300 + 550 + 400 + 300 + 110;

// The demo's rain and four emitters, configured as the demo does.
struct DemoParticles {
    RainEmitter rain;
    ParticleEmitter fire, spray, smoke, wanderer;

    DemoParticles()
    {
        rain.SetPosition(0, 0, -10);
        rain.SetColor(0.7f, 0.7f, 0.7f, 0.9f);
        rain.SetRainRangeX(-150, 150, 1.0f);
        rain.SetRainRangeZ(-150, 150, 1.0f);
        rain.SetStartVelocity(0, -150.08f, 0);
        rain.SetParticleSize(0.1f, 4.0f, 0.1f);
        rain.Emit(300, 150.0f, 0.0f, "Data/Particle/rain.png");
        Configure(fire, 40, 2, -40, 1, 15, 1.0f, 0.4f, 0.0f, 0, 30, 1, 1, 10, 1, 50, 180, 10, 83);
        fire.Emit(550, "Data/Particle/particle.png", true, false);
        Configure(spray, 40, 60, -60, 1, 15, 0.2f, 0.2f, 6.0f, 0, 20, 1, 1, 5, 1, 1, 1, 1, 80);
        spray.SetGravity(25.5f);
        spray.Emit(400, "Data/Particle/particle.png", true, false);
        Configure(smoke, 0, 2, 0, 10, 100, 0.15f, 0.15f, 0.15f, 0, 200, 20, 0, 200, 20, 1, 10, 1, 100);
        smoke.SetForce(-0.001f, 0, -0.5f);
        smoke.Emit(300, "Data/Particle/textureSmoke.png", true, true);
        Configure(wanderer, -40, 50, 0, 1, 7, 0.4f, 1.0f, 0.5f, 0, 30, 10, 1, 1, 1, 400, 800, 100, 60);
        wanderer.Emit(110, "Data/Particle/particle.png", true, false);
    }

    // Settings shared by the four point emitters; each range is passed as min, max and divisor, in
    // the order the setters take them.
    static void Configure(ParticleEmitter& e, float x, float y, float z, unsigned lifeMin, unsigned lifeMax, float r,
                          float g, float b, int sxMin, int sxMax, float sxDiv, int szMin, int szMax, float szDiv,
                          unsigned vyMin, unsigned vyMax, float vyDiv, float pointSize)
    {
        e.SetPosition(x, y, z);
        e.SetLifeRange(lifeMin, lifeMax);
        // Alpha is always passed as 0 here, whatever the caller's colour.
        e.SetColor(r, g, b, 0.0f);
        e.SetSpawnRangeX(sxMin, sxMax, sxDiv);
        e.SetSpawnRangeZ(szMin, szMax, szDiv);
        e.SetVelocityRangeY(vyMin, vyMax, vyDiv);
        e.SetPointSize(pointSize);
    }

    // Rain is drawn third, between spray and smoke, unlike BareParticles, which draws the rain
    // last.
    void Draw()
    {
        fire.Draw();
        spray.Draw();
        rain.Draw();
        smoke.Draw();
        wanderer.Draw();
    }
};

// The particles of `source` as they are now, drawn with the demo's GL state
// but from plain arrays.
class BareParticles {
public:
    // Takes a snapshot: later updates to `source` are not seen, and each Draw repeats the same
    // frame.
    explicit BareParticles(const DemoParticles& source)
        : rainTexture(source.rain.GetTexture())
    {
        const ParticleEmitter* emitters[4] = {&source.fire, &source.spray, &source.smoke, &source.wanderer};
        for (int g = 0; g < 4; ++g) {
            const ParticleEmitter& e = *emitters[g];
            for (int i = 0; i < e.GetParticleCount(); ++i) {
                const Particle& p = e.GetParticle(i);
                // Each sprite keeps only position and RGBA, 7 floats; size and life are dropped.
                groups[g].push_back({p.GetPosition().x, p.GetPosition().y, p.GetPosition().z, p.GetColor()[0],
                                     p.GetColor()[1], p.GetColor()[2], p.GetColor()[3]});
            }
            textures[g] = e.GetTexture();
            // The minimum point size is fixed from the camera's distance at capture time, so
            // Managers::camera must already exist.
            minimum[g] = e.MinimumPointSize(Distance(Managers::camera->GetPosition(), e.GetPosition()));
        }
        // Rain drops are copied by value into `drops`.
        for (int i = 0; i < source.rain.GetDropCount(); ++i)
            drops.push_back(source.rain.GetDrop(i));
    }

    void Draw() const
    {
        // GL state is set and reset for every group, so each pass pays the same state changes the
        // engine's emitters make.
        for (int g = 0; g < 4; ++g) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, textures[g]);
            glDepthMask(GL_FALSE);
            const GLfloat attenuation[3] = {0.01f, 0.002f, 0.01f};
            glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
            glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, minimum[g]);
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
            glEnable(GL_POINT_SPRITE_ARB);
            glEnable(GL_BLEND);
            // Group 2 is smoke (fire, spray, smoke, wanderer), blended by alpha; the other three
            // blend additively.
            glBlendFunc(GL_SRC_ALPHA, g == 2 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
            glBegin(GL_POINTS);
            for (const Sprite& s : groups[g]) {
                glColor4f(s.r, s.g, s.b, s.a);
                glVertex3f(s.x, s.y, s.z);
            }
            glEnd();
            glDisable(GL_POINT_SPRITE_ARB);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        // The rain: camera-facing quads through program 2.
        GLfloat m[16];
        // In column-major storage, m[0], m[4], m[8] is the view's right axis and m[1], m[5], m[9]
        // its up axis in world space, so each drop's quad faces the camera.
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        glBindTexture(GL_TEXTURE_2D, rainTexture);
        Shader* program = Managers::shaderManager->GetShader(SHADER_COLOR_WITH_TEXTURE);
        program->Bind();
        // DrawBillboard runs inside glBegin(GL_QUADS), so it may only send vertex data, not change
        // state.
        glBegin(GL_QUADS);
        for (const Particle& drop : drops)
            drop.DrawBillboard(Vector3(m[0], m[4], m[8]), Vector3(m[1], m[5], m[9]));
        glEnd();
        Shader::Unbind();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

private:
    struct Sprite {
        float x, y, z, r, g, b, a;
    };
    std::vector<Sprite> groups[4];
    GLuint textures[4] = {};
    float minimum[4] = {};
    std::vector<Particle> drops;
    GLuint rainTexture;
};

// A loaded engine model drawn as two vertex arrays of triangles, textured and
// plain, lit by light 0 as the demo draws it.
class BareGround {
public:
    explicit BareGround(const EngineModel& model)
    {
        for (const ModelSubObject& sub : model.subObjects)
            for (const ModelFace& face : sub.faces) {
                // A face is textured only if it has a material and that material carries a
                // texture.
                bool textured = face.materialIndex >= 0
                                && model.materials[static_cast<size_t>(face.materialIndex)].texture
                                       != ModelMaterial::NO_TEXTURE;
                // Each textured face overwrites `texture`, so the last one wins; Draw binds only
                // this one for the whole textured array.
                if (textured)
                    texture = model.materials[static_cast<size_t>(face.materialIndex)].texture;
                std::vector<float>& out = textured ? texturedVertices : plainVertices;
                // A quad a-b-c-d becomes triangles a-b-c and c-d-a; d == -1 marks a triangle, and
                // only the first three corners are used.
                const int corners[6] = {face.a, face.b, face.c, face.c, face.d, face.a};
                for (int i = 0; i < (face.d == -1 ? 3 : 6); ++i) {
                    const ModelVertex& v = sub.vertices[static_cast<size_t>(corners[i])];
                    // Interleaved layout of 12 floats: uv (2), rgba (4), normal (3), position (3),
                    // matching DrawArray's offsets. The face normal is repeated at every corner,
                    // so shading is flat.
                    const float data[12] = {v.u0, v.v0, v.r, v.g, v.b, v.a, face.normal[0], face.normal[1],
                                            face.normal[2], v.x, v.y, v.z};
                    out.insert(out.end(), data, data + 12);
                }
            }
    }

    void Draw() const
    {
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Textured triangles go first with texturing on; plain ones follow with it off, but the
        // texture coordinate array stays enabled for both.
        DrawArray(texturedVertices);
        glDisable(GL_TEXTURE_2D);
        DrawArray(plainVertices);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

private:
    static void DrawArray(const std::vector<float>& v)
    {
        // An empty array returns before any pointer is set, so a model with no plain or no
        // textured faces draws only the other array.
        if (v.empty())
            return;
        // Stride 48 bytes; the offsets of 2, 6 and 9 floats are bytes 8, 24 and 36. One quad face
        // gives 72 floats, so 72 / 12 = 6 vertices.
        const GLsizei stride = 12 * sizeof(float);
        glTexCoordPointer(2, GL_FLOAT, stride, v.data());
        glColorPointer(4, GL_FLOAT, stride, v.data() + 2);
        glNormalPointer(GL_FLOAT, stride, v.data() + 6);
        glVertexPointer(3, GL_FLOAT, stride, v.data() + 9);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 12));
    }

    std::vector<float> texturedVertices;
    std::vector<float> plainVertices;
    // Stays 0 when no face is textured, leaving the default texture bound for the textured pass,
    // which is then empty.
    GLuint texture = 0;
};
