#version 300 es
// Plain UI quads (a shade, a panel): the vertex colour, with no texture to read.
precision mediump float;

in vec2 vUv;
in vec4 vColor;

out vec4 outColor;

void main() {
    outColor = vColor;
}
