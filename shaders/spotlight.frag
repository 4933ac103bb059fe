#version 120
// Made by tools/make_shaders.py; edit there, not here.
vec3 SpotLight0(vec3 n, vec3 p, vec3 color)
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz - p);
    float spot = dot(-toLight, normalize(gl_LightSource[0].spotDirection));
    float inside = spot >= gl_LightSource[0].spotCosCutoff ? 1.0 : 0.0;
    float falloff = inside * pow(max(spot, 0.0), gl_LightSource[0].spotExponent);
    float diffuse = max(dot(n, toLight), 0.0) * falloff;
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse);
}

varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    gl_FragColor = vec4(SpotLight0(normalize(normal), eyePosition, gl_Color.rgb), gl_Color.a);
}
