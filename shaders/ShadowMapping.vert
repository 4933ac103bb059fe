#version 120
// Made by tools/make_shaders.py; edit there, not here.
// Shadow mapping with one depth comparison per pixel.

varying vec3 normal;
varying vec4 shadowCoord;

void main()
{
    vec4 eyePosition = gl_ModelViewMatrix * gl_Vertex;
    normal = gl_NormalMatrix * gl_Normal;
    shadowCoord = gl_TextureMatrix[1] * eyePosition;
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
