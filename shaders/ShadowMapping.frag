#version 120
// Made by tools/make_shaders.py; edit there, not here.
vec3 DirectionalLight0(vec3 n, vec3 color)
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float diffuse = max(dot(n, toLight), 0.0);
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse);
}

uniform sampler2D shadowMap;  // depth texture on unit 1
varying vec3 normal;
varying vec4 shadowCoord;

// 1.0 where the light reaches the point at coord, 0.0 where it is shadowed.
float Lit(vec3 coord, vec2 offset)
{
    float nearest = texture2D(shadowMap, coord.xy + offset).r;
    return coord.z - 0.0015 <= nearest ? 1.0 : 0.0;
}

void main()
{
    vec3 coord = shadowCoord.xyz / shadowCoord.w;
    float light = shadowCoord.w > 0.0 ? Lit(coord, vec2(0.0)) : 1.0;
    vec3 lit = DirectionalLight0(normalize(normal), gl_Color.rgb);
    gl_FragColor = vec4(lit * (0.4 + 0.6 * light), gl_Color.a);
}
