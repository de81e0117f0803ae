#version 300 es
precision mediump float;

in float vAlpha;

uniform vec4 uColor;

out vec4 outColor;

void main() {
    outColor = vec4(uColor.rgb, uColor.a * vAlpha);
}
