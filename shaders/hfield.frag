#version 120
// Made by tools/make_shaders.py; edit there, not here.
uniform sampler2D texture0;
varying float height;

void main()
{
    float shade = clamp(0.35 + height / 255.0, 0.0, 1.0);
    vec4 texel = texture2D(texture0, gl_TexCoord[0].st);
    gl_FragColor = vec4(texel.rgb * gl_Color.rgb * shade, texel.a * gl_Color.a);
}
