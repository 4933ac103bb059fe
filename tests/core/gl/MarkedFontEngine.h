#pragma once

// A whole Engine started with a window, for the tests of the engine frame,
// whose font 1 is a font with marked glyph cells (see GlyphFont) while it
// lives; the engine's own font manager comes back before the engine deletes
// it. The managers another test's window left in the registry are taken out
// first. A test checks FontWritten() before it draws.
#include "GlWindow.h"
#include "GlyphFont.h"
#include "TestManagers.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "render/FontManager.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

class MarkedFontEngine {
public:
    // A size x size window; the font file is named after `name` in /tmp.
    MarkedFontEngine(int size, const std::string& name)
        : path("/tmp/morva_" + name + "_glyph_font_" + std::to_string(getpid()) + ".tga"), written(Prepare(path))
    {
        engine.StartGraphics(size, size, 24, false, false);
        marked.LoadFont(path.c_str());
        fonts.emplace(Managers::fontManager, &marked);
    }
    ~MarkedFontEngine() { std::remove(path.c_str()); }
    MarkedFontEngine(const MarkedFontEngine&) = delete;
    MarkedFontEngine& operator=(const MarkedFontEngine&) = delete;

    bool FontWritten() const { return written; }

private:
    static bool Prepare(const std::string& fontPath)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(0);
        GlWindow::Close(); // managers another test's window left in the registry
        return GlyphFont::Write(fontPath);
    }

    const std::string path;
    const bool written;

public:
    Engine engine;

private:
    FontManager marked;
    std::optional<ScopedManager<FontManager>> fonts;
};
