#version 300 es
// Soft round particles: the quad's corners (uv 0..1) fade out past the inscribed circle;
// ribbons use v = 0.5, so they fade toward their two edges only.
precision mediump float;

in vec2 vUv;
in vec4 vColor;

out vec4 outColor;

void main() {
    float r = length(vUv * 2.0 - 1.0);
    float alpha = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
    outColor = vec4(vColor.rgb, alpha);
}
