#version 300 es
// Soft flat-colour shading: wrapped diffuse from one directional light, ambient, an
// optional highlight, then the emission on top.
precision mediump float;

in vec3 vNormal;
in vec3 vWorld;

uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uUnlit;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;

out vec4 outColor;

void main() {
    vec3 n = normalize(vNormal);
    float facing = dot(n, uToLight);
    // Wrapped so that faces turned from the light keep some shape instead of going flat.
    float diffuse = clamp(facing * 0.75 + 0.25, 0.0, 1.0);
    vec3 lit = uColor.rgb * (uAmbient + uLightColor * diffuse);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 halfway = normalize(uToLight + toEye);
    float highlight = facing > 0.0 ? pow(max(dot(n, halfway), 0.0), uShininess) : 0.0;
    lit += uLightColor * (uSpecular * highlight);
    vec3 rgb = mix(lit, uColor.rgb, uUnlit) + uEmission;
    outColor = vec4(rgb, uColor.a);
}
