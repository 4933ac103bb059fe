#version 120
// Made by tools/make_shaders.py; edit there, not here.
uniform sampler2D texture0;

void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].st) * gl_Color;
}
