#error "the picture readers in engine/render/image are pure decoders: no GL header (GL/glxew.h) may reach them"
