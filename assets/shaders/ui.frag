#version 300 es
// Vertex colour times texture; a font atlas gives only coverage, in its alpha.
precision mediump float;

in vec2 vUv;
in vec4 vColor;

uniform sampler2D uTexture;
uniform float uAlphaOnly;

out vec4 outColor;

void main() {
    vec4 texel = texture(uTexture, vUv);
    outColor = uAlphaOnly > 0.5 ? vec4(vColor.rgb, vColor.a * texel.a) : vColor * texel;
}
