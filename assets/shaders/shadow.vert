#version 300 es
// Soft blob shadows lying on the felt, built on the CPU each frame as rounded rectangles in
// rings from full strength inside to nothing outside, so the soft edge comes from the
// vertices and the pixel shader only passes the colour on.
precision highp float;

layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aAlpha;

uniform mat4 uViewProjection;

out float vAlpha;

void main() {
    vAlpha = aAlpha;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
