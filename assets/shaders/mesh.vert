#version 300 es
// Lit meshes, drawn instanced: one model matrix per instance. The w of the first three
// columns carries 1 / scale^2 per axis, which turns normals correctly under uneven scale.
//
// Lighting is worked out per vertex: with one directional light flat faces come out the
// same, curved ones nearly so, and the pixels (the dearest part on a software rasteriser)
// only pass the colour on. Soft wrapped diffuse, ambient, an optional highlight, then the
// emission on top.
precision highp float;

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProjection;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uUnlit;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;

out vec4 vColor;

void main() {
    mat4 model = mat4(vec4(aModel0.xyz, 0.0), vec4(aModel1.xyz, 0.0), vec4(aModel2.xyz, 0.0),
                      vec4(aModel3.xyz, 1.0));
    vec4 world = model * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;

    vec3 n = normalize(mat3(model) * (aNormal * vec3(aModel0.w, aModel1.w, aModel2.w)));
    float facing = dot(n, uToLight);
    // Wrapped so that faces turned from the light keep some shape instead of going flat.
    float diffuse = clamp(facing * 0.75 + 0.25, 0.0, 1.0);
    vec3 lit = uColor.rgb * (uAmbient + uLightColor * diffuse);
    vec3 toEye = normalize(uCameraPosition - world.xyz);
    float h = max(dot(n, normalize(uToLight + toEye)), 0.0);
    // Schlick's stand-in for pow(h, shininess).
    float highlight = facing > 0.0 ? h / (uShininess - uShininess * h + h) : 0.0;
    lit += uLightColor * (uSpecular * highlight);
    vColor = vec4(mix(lit, uColor.rgb, uUnlit) + uEmission, uColor.a);
}
