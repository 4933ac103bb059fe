#error "the picture readers in engine/render/image are pure decoders: no GL header (GL/glcorearb.h) may reach them"
