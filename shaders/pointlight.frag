#version 120
// Made by tools/make_shaders.py; edit there, not here.
vec3 PointLight0(vec3 n, vec3 p, vec3 color)
{
    vec3 toLight = gl_LightSource[0].position.xyz - p;
    float distance = length(toLight);
    toLight /= max(distance, 0.0001);
    float attenuation = 1.0 / (gl_LightSource[0].constantAttenuation
                               + gl_LightSource[0].linearAttenuation * distance
                               + gl_LightSource[0].quadraticAttenuation * distance * distance);
    float diffuse = max(dot(n, toLight), 0.0);
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse * attenuation);
}

varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    gl_FragColor = vec4(PointLight0(normalize(normal), eyePosition, gl_Color.rgb), gl_Color.a);
}
