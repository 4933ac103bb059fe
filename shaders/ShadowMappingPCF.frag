#version 120
// Made by tools/make_shaders.py; edit there, not here.
vec3 DirectionalLight0(vec3 n, vec3 color)
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float diffuse = max(dot(n, toLight), 0.0);
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse);
}

// Depth texture on unit 1, read with its compare mode on: each lookup gives
// 1.0 where the point is no farther from the light than the stored depth.
uniform sampler2DShadow shadowMap;
// Colour map on unit 0; the engine binds a white texel there for objects
// drawn without one.
uniform sampler2D colourMap;
varying vec3 normal;
varying vec4 shadowCoord;

// 1.0 where the light reaches the point, 0.0 where it is shadowed; offset in
// shadow-map texels.
float Lit(vec2 offset)
{
    vec4 coord = shadowCoord;
    coord.xy += offset * (coord.w / 512.0);
    coord.z -= 0.0015 * coord.w;
    return shadow2DProj(shadowMap, coord).r;
}

vec4 Shade(float light)
{
    vec4 texel = texture2D(colourMap, gl_TexCoord[0].st);
    vec3 lit = DirectionalLight0(normalize(normal), gl_Color.rgb) * texel.rgb;
    return vec4(lit * (0.4 + 0.6 * light), gl_Color.a * texel.a);
}

void main()
{
    float light = 1.0;
    if (shadowCoord.w > 0.0) {
        light = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                light += Lit(vec2(float(x), float(y)));
        light /= 9.0;
    }
    gl_FragColor = Shade(light);
}
