#version 120
// Made by tools/make_shaders.py; edit there, not here.
vec3 DirectionalLight0(vec3 n, vec3 color)
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float diffuse = max(dot(n, toLight), 0.0);
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse);
}

uniform sampler2D texture0;
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    vec4 texel = texture2D(texture0, gl_TexCoord[0].st);
    gl_FragColor = vec4(DirectionalLight0(normalize(normal), gl_Color.rgb) * texel.rgb, gl_Color.a * texel.a);
}
