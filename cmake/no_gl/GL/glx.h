#error "the picture readers in engine/render/image are pure decoders: no GL header (GL/glx.h) may reach them"
