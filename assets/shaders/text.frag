#version 300 es
precision mediump float;

in vec2 v_Uv;
in vec4 v_Color;

uniform vec4 _Color;
uniform sampler2D _MainTex;

out vec4 o_Color;

void main() {
  float coverage = texture(_MainTex, v_Uv).a;  // one-byte glyphs sample as white with that alpha
  vec4 c = _Color * v_Color;
  o_Color = vec4(c.rgb, c.a * coverage);
}
