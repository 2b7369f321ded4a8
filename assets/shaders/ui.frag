#version 300 es
// Texture times vertex colour. Every fragment costs on a software rasteriser, so runs that sample
// only opaque white texels are drawn with the switch on and skip the texture.
precision mediump float;
#pragma switch _Untextured

in vec4 v_Color;
#ifndef _Untextured_ON
in vec2 v_Uv;
uniform sampler2D _MainTex;
#endif

out vec4 o_Color;

void main() {
#ifdef _Untextured_ON
  o_Color = v_Color;
#else
  o_Color = texture(_MainTex, v_Uv) * v_Color;
#endif
}
