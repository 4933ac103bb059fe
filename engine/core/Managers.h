#pragma once

class GraphicsCore;
class TextureManager;
class WindowManager;
class EventManager;
class Utils;
class SoundManager;
class ShaderManager;
class Camera;
class CameraManager;
class FontManager;
class Logger;
class LightManager;
class GameObject3DManager;

// The manager registry: one process-wide pointer per manager, null until the
// Engine creates that manager and null again after Shutdown. Everything in the
// engine reaches a manager through here; only the Engine creates or deletes them.
struct Managers {
    static GraphicsCore* graphicsCore;
    static TextureManager* textureManager;
    static WindowManager* windowManager;
    static EventManager* eventManager;
    static Utils* utils;
    static SoundManager* soundManager;
    static ShaderManager* shaderManager;
    static Camera* camera;
    static CameraManager* cameraManager;
    static FontManager* fontManager;
    static Logger* logger;
    static LightManager* lightManager;
    static GameObject3DManager* gameObject3DManager;

    // Sets every entry to null without deleting anything.
    static void Clear();
};
