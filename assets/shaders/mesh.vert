#version 300 es
// Lit meshes, drawn instanced: one model matrix per instance. The w of the first three
// columns carries 1 / scale^2 per axis, which turns normals correctly under uneven scale.
precision highp float;

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProjection;

out vec3 vNormal;
out vec3 vWorld;

void main() {
    mat4 model = mat4(vec4(aModel0.xyz, 0.0), vec4(aModel1.xyz, 0.0), vec4(aModel2.xyz, 0.0),
                      vec4(aModel3.xyz, 1.0));
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * (aNormal * vec3(aModel0.w, aModel1.w, aModel2.w));
    gl_Position = uViewProjection * world;
}
