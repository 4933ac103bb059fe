#version 120
// Made by tools/make_shaders.py; edit there, not here.
// The texture on unit 0 times the vertex colour (particles).
void main()
{
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
