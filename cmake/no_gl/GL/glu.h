#error "the picture readers in engine/render/image are pure decoders: no GL header (GL/glu.h) may reach them"
