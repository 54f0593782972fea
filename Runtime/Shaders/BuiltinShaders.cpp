#include "Runtime/Shaders/BuiltinShaders.h"

#include <cstring>

namespace
{
const char* const kVertexLit = R"glaze(Shader "VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _SpecColor ("Spec Color", Color) = (1,1,1,1)
    _Emission ("Emissive Color", Color) = (0,0,0,0)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.7
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
            Shininess [_Shininess]
            Specular [_SpecColor]
            Emission [_Emission]
        }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] {
            constantColor [_Color]
            Combine texture * primary DOUBLE, texture * constant
        }
    }
}
}
)glaze";

// Lambert diffuse: albedo (texture times _Color) lit by the main directional light, doubled as the
// engine's lights are (intensity 0.5 gives the light's full colour), plus the spherical-harmonics
// ambient. The device adds fog to the program. Without GLSL the second subshader lights per vertex
// through the fixed-function pipeline.
const char* const kDiffuse = R"glaze(Shader "Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 halvo_SHAr;
uniform vec4 halvo_SHAg;
uniform vec4 halvo_SHAb;
uniform vec4 halvo_SHBr;
uniform vec4 halvo_SHBg;
uniform vec4 halvo_SHBb;
uniform vec4 halvo_SHC;
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_COLOR0;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec3 n = normalize(mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(halvo_SHAr, n1), dot(halvo_SHAg, n1), dot(halvo_SHAb, n1));
    vec4 quad = n.xyzz * n.yzzx;
    ambient += vec3(dot(halvo_SHBr, quad), dot(halvo_SHBg, quad), dot(halvo_SHBb, quad));
    ambient += halvo_SHC.rgb * (n.x * n.x - n.y * n.y);
    float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    xlv_COLOR0 = ambient + _LightColor0.rgb * (diffuse * 2.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_COLOR0;
void main ()
{
    lowp vec4 albedo = texture2D (_MainTex, xlv_TEXCOORD0) * _Color;
    gl_FragData[0] = vec4(albedo.rgb * xlv_COLOR0, albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
"!!GLES"
            }
        }
    }
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
        }
        Lighting On
        SetTexture [_MainTex] {
            Combine texture * primary DOUBLE, texture * primary
        }
    }
}
Fallback "VertexLit"
}
)glaze";

const char* const kFont = R"glaze(Shader "Font" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
        Color [_Color]
        SetTexture [_MainTex] { combine primary, texture * primary }
    }
}
}
)glaze";

const char* const kGUITexture = R"glaze(Shader "Hidden/Internal-GUITexture" {
Properties { _MainTex ("Texture", Any) = "white" {} }
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off
    ZWrite Off
    Fog { Mode Off }
    ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE }
    }
}
}
)glaze";

const char* const kFlare = R"glaze(Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Blend One One
    ZWrite Off
    Fog { Color (0,0,0,0) }
    Cull Off
    ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "texcoord", texcoord
    }
    Pass {
        SetTexture [_FlareTexture] { combine previous * texture }
    }
}
}
)glaze";

const char* const kHalo = R"glaze(Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "ForceSupported" = "True" }
    Fog { Color (0,0,0,0) }
    Lighting Off
    ZWrite Off
    Ztest LEqual
    Blend OneMinusDstColor One
    AlphaTest Greater 0
    ColorMask RGB
    Pass {
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        SetTexture [_HaloFalloff] { constantColor (0,0,0,0) combine constant lerp(texture) previous }
    }
}
}
)glaze";

const char* const kParticleAdd = R"glaze(Shader "Particles/Additive" {
Properties {
    _TintColor ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
    _MainTex ("Particle Texture", 2D) = "white" {}
}
Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Blend SrcAlpha One
    AlphaTest Greater .01
    ColorMask RGB
    Cull Off Lighting Off ZWrite Off Fog { Color (0,0,0,0) }
    BindChannels {
        Bind "Color", color
        Bind "Vertex", vertex
        Bind "TexCoord", texcoord
    }
    SubShader {
        Pass {
            SetTexture [_MainTex] {
                constantColor [_TintColor]
                combine constant * primary
            }
            SetTexture [_MainTex] {
                combine texture * previous DOUBLE
            }
        }
    }
}
}
)glaze";

const char* const kParticleAlphaBlend = R"glaze(Shader "Particles/Alpha Blended" {
Properties {
    _TintColor ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
    _MainTex ("Particle Texture", 2D) = "white" {}
}
Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    AlphaTest Greater .01
    ColorMask RGB
    Cull Off Lighting Off ZWrite Off Fog { Color (0,0,0,0) }
    BindChannels {
        Bind "Color", color
        Bind "Vertex", vertex
        Bind "TexCoord", texcoord
    }
    SubShader {
        Pass {
            SetTexture [_MainTex] {
                constantColor [_TintColor]
                combine constant * primary
            }
            SetTexture [_MainTex] {
                combine texture * previous DOUBLE
            }
        }
    }
}
}
)glaze";

const char* const kClear = R"glaze(Shader "Hidden/Internal-Clear" {
SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
        ZTest Always Cull Off ZWrite On Fog { Mode Off }
        ColorMask RGBA
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        SetTexture [_Dummy] { combine primary }
    }
}
}
)glaze";

const char* const kBlitCopy = R"glaze(Shader "Hidden/BlitCopy" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
void main ()
{
    gl_FragData[0] = texture2D (_MainTex, xlv_TEXCOORD0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
"!!GLES"
            }
        }
    }
}
Fallback Off
}
)glaze";

const BuiltinShaderText kBuiltinShaders[] = {
    {"Normal-VertexLit.shader", 6, "VertexLit", kVertexLit},
    {"Normal-Diffuse.shader", 7, "Diffuse", kDiffuse},
    {"Internal-BlitCopy.shader", 66, "Hidden/BlitCopy", kBlitCopy},
    {"Internal-Clear.shader", 68, "Hidden/Internal-Clear", kClear},
    {"Internal-Flare.shader", 102, "Hidden/Internal-Flare", kFlare},
    {"Internal-Halo.shader", 105, "Hidden/Internal-Halo", kHalo},
    {"Particle Add.shader", 200, "Particles/Additive", kParticleAdd},
    {"Particle Alpha Blend.shader", 203, "Particles/Alpha Blended", kParticleAlphaBlend},
    {"Internal-GUITexture.shader", 9002, "Hidden/Internal-GUITexture", kGUITexture},
    {"Font.shader", 10101, "Font", kFont},
};
} // namespace

const BuiltinShaderText* GetBuiltinShaderTexts(size_t* count)
{
    *count = sizeof(kBuiltinShaders) / sizeof(kBuiltinShaders[0]);
    return kBuiltinShaders;
}

const BuiltinShaderText* FindBuiltinShaderText(const char* resourceName)
{
    if (resourceName == nullptr)
        return nullptr;
    for (const BuiltinShaderText& shader : kBuiltinShaders)
    {
        if (std::strcmp(shader.resourceName, resourceName) == 0)
            return &shader;
    }
    return nullptr;
}
