#version 120
// Made by tools/make_shaders.py; edit there, not here.
// Screen-space pictures and text: the texture on unit 0 times "colors".
uniform vec3 tpos;  // pen position of a bold text pass, in pixels

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
