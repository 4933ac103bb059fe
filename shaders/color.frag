#version 120
// Made by tools/make_shaders.py; edit there, not here.
void main()
{
    gl_FragColor = gl_Color;
}
