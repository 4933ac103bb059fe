#version 120
// Made by tools/make_shaders.py; edit there, not here.
// Diffuse light 0 as a directional light, per vertex.

vec3 DirectionalLight0(vec3 n, vec3 color)
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float diffuse = max(dot(n, toLight), 0.0);
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse);
}

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    gl_FrontColor = vec4(DirectionalLight0(n, gl_Color.rgb), gl_Color.a);
    gl_Position = ftransform();
}
