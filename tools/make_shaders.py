#!/usr/bin/env python3
"""Writes the engine's 26 built-in GLSL sources into shaders/.

The thirteen programs share their lighting code, so the sources are put
together here from a few pieces instead of being kept as 26 hand-edited files.
All of them are GLSL 1.20 for the fixed-function-compatible pipeline: they read
the fixed-function matrices, light 0 and the vertex colour, and sample texture
unit 0 unless said otherwise.

Run from the repository root: python3 tools/make_shaders.py
"""
import os

HEADER = "#version 120\n// Made by tools/make_shaders.py; edit there, not here.\n"

# Diffuse and ambient of light 0 for a surface with normal n at eye position p.
LIGHT0_DIRECTIONAL = """
vec3 DirectionalLight0(vec3 n, vec3 color)
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float diffuse = max(dot(n, toLight), 0.0);
    return color * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb
                    + gl_LightSource[0].diffuse.rgb * diffuse);
}
"""

LIGHT0_POINT = """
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
"""

LIGHT0_SPOT = """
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
"""

# Passes position, normal, colour and texture coordinate to a per-pixel stage.
VERT_PER_PIXEL = """
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    normal = gl_NormalMatrix * gl_Normal;
    eyePosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
"""

SOURCES = {}

SOURCES["simpleTexture.vert"] = """
// Screen-space pictures and text: the texture on unit 0 times "colors".
uniform vec3 tpos;  // pen position of a bold text pass, in pixels

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
"""
SOURCES["simpleTexture.frag"] = """
uniform sampler2D texture0;
uniform vec4 colors;

void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].st) * colors;
}
"""

SOURCES["color.vert"] = """
// The vertex colour alone.
void main()
{
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
"""
SOURCES["color.frag"] = """
void main()
{
    gl_FragColor = gl_Color;
}
"""

SOURCES["colorWithTex.vert"] = """
// The texture on unit 0 times the vertex colour (particles).
void main()
{
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
"""
SOURCES["colorWithTex.frag"] = """
uniform sampler2D texture0;

void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].st) * gl_Color;
}
"""

SOURCES["hfield.vert"] = """
// Height fields: the texture tinted from dark valleys to bright peaks by the
// height of the vertex.
varying float height;

void main()
{
    height = gl_Vertex.y;
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
"""
SOURCES["hfield.frag"] = """
uniform sampler2D texture0;
varying float height;

void main()
{
    float shade = clamp(0.35 + height / 255.0, 0.0, 1.0);
    vec4 texel = texture2D(texture0, gl_TexCoord[0].st);
    gl_FragColor = vec4(texel.rgb * gl_Color.rgb * shade, texel.a * gl_Color.a);
}
"""

SOURCES["dirPerPixel.vert"] = "\n// Diffuse light 0 as a directional light, per pixel.\n" + VERT_PER_PIXEL
SOURCES["dirPerPixel.frag"] = LIGHT0_DIRECTIONAL + """
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    gl_FragColor = vec4(DirectionalLight0(normalize(normal), gl_Color.rgb), gl_Color.a);
}
"""

SOURCES["dirPerVertex.vert"] = "\n// Diffuse light 0 as a directional light, per vertex.\n" + LIGHT0_DIRECTIONAL + """
void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    gl_FrontColor = vec4(DirectionalLight0(n, gl_Color.rgb), gl_Color.a);
    gl_Position = ftransform();
}
"""
SOURCES["dirPerVertex.frag"] = """
void main()
{
    gl_FragColor = gl_Color;
}
"""

SOURCES["pointlight.vert"] = "\n// Light 0 as a point light with its attenuation, per pixel.\n" + VERT_PER_PIXEL
SOURCES["pointlight.frag"] = LIGHT0_POINT + """
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    gl_FragColor = vec4(PointLight0(normalize(normal), eyePosition, gl_Color.rgb), gl_Color.a);
}
"""

SOURCES["spotlight.vert"] = "\n// Light 0 as a spot light with its cut-off and exponent, per pixel.\n" + VERT_PER_PIXEL
SOURCES["spotlight.frag"] = LIGHT0_SPOT + """
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    gl_FragColor = vec4(SpotLight0(normalize(normal), eyePosition, gl_Color.rgb), gl_Color.a);
}
"""

SOURCES["toonf2.vert"] = "\n// Cartoon shading: the diffuse term of light 0 in four bands, per pixel.\n" + VERT_PER_PIXEL
SOURCES["toonf2.frag"] = """
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float intensity = dot(normalize(normal), toLight);
    float band = intensity > 0.95 ? 1.0 : intensity > 0.5 ? 0.6 : intensity > 0.25 ? 0.4 : 0.2;
    gl_FragColor = vec4(gl_Color.rgb * band, gl_Color.a);
}
"""

SOURCES["dirPerVertexTEX.vert"] = "\n// Directional light 0 per vertex, times the texture on unit 0.\n" + LIGHT0_DIRECTIONAL + """
void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    gl_FrontColor = vec4(DirectionalLight0(n, gl_Color.rgb), gl_Color.a);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
"""
SOURCES["dirPerVertexTEX.frag"] = """
uniform sampler2D texture0;

void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].st) * gl_Color;
}
"""

SOURCES["dirPerPixelTEX.vert"] = "\n// Directional light 0 per pixel, times the texture on unit 0.\n" + VERT_PER_PIXEL
SOURCES["dirPerPixelTEX.frag"] = LIGHT0_DIRECTIONAL + """
uniform sampler2D texture0;
varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    vec4 texel = texture2D(texture0, gl_TexCoord[0].st);
    gl_FragColor = vec4(DirectionalLight0(normalize(normal), gl_Color.rgb) * texel.rgb, gl_Color.a * texel.a);
}
"""

# Shadow mapping: the eye position goes through the texture matrix of unit 1,
# which the engine loads with bias * light projection * light view * inverse
# camera view, giving the position in the light's depth texture.
SHADOW_VERT = """
varying vec3 normal;
varying vec4 shadowCoord;

void main()
{
    vec4 eyePosition = gl_ModelViewMatrix * gl_Vertex;
    normal = gl_NormalMatrix * gl_Normal;
    shadowCoord = gl_TextureMatrix[1] * eyePosition;
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
"""
SHADOW_LOOKUP = """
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
"""
SOURCES["ShadowMapping.vert"] = "\n// Shadow mapping with one depth comparison per pixel.\n" + SHADOW_VERT
SOURCES["ShadowMapping.frag"] = LIGHT0_DIRECTIONAL + SHADOW_LOOKUP + """
void main()
{
    gl_FragColor = Shade(shadowCoord.w > 0.0 ? Lit(vec2(0.0)) : 1.0);
}
"""
SOURCES["ShadowMappingPCF.vert"] = "\n// Shadow mapping with percentage-closer filtering over 3 x 3 texels.\n" + SHADOW_VERT
SOURCES["ShadowMappingPCF.frag"] = LIGHT0_DIRECTIONAL + SHADOW_LOOKUP + """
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
"""


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shaders")
    os.makedirs(root, exist_ok=True)
    for name, body in sorted(SOURCES.items()):
        with open(os.path.join(root, name), "w", newline="\n") as out:
            out.write(HEADER + body.lstrip("\n"))
    print("wrote %d shader sources" % len(SOURCES))


if __name__ == "__main__":
    main()
