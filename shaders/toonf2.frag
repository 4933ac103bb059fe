#version 120
// Made by tools/make_shaders.py; edit there, not here.
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float intensity = dot(normalize(normal), toLight);
    float band = intensity > 0.95 ? 1.0 : intensity > 0.5 ? 0.6 : intensity > 0.25 ? 0.4 : 0.2;
    gl_FragColor = vec4(gl_Color.rgb * band, gl_Color.a);
}
