#version 300 es
// The band of an edge (edge.vert): strongest on the edge line, gone half a pixel from it.
precision mediump float;

in vec4 vColor;
in float vSide;

out vec4 outColor;

void main() {
    outColor = vec4(vColor.rgb, vColor.a * clamp(1.0 - abs(vSide), 0.0, 1.0));
}
