#version 120
// Made by tools/make_shaders.py; edit there, not here.
// The vertex colour alone.
void main()
{
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
