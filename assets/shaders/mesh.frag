#version 300 es
// The colour lit per vertex (mesh.vert), passed on.
precision mediump float;

in vec4 vColor;

out vec4 outColor;

void main() {
    outColor = vColor;
}
