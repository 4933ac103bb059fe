#version 120
// Made by tools/make_shaders.py; edit there, not here.
// Height fields: the texture tinted from dark valleys to bright peaks by the
// height of the vertex.
varying float height;

void main()
{
    height = gl_Vertex.y;
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
