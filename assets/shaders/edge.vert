#version 300 es
// Edge smoothing: each edge of a mesh's outline (EdgeMesh) is a quad widened on screen to a
// band about a pixel and a half across, drawn over the finished opaque scene in the edge's
// lit colour, its alpha falling off from the edge line. The band keeps the depth of the edge
// line, which lies in front of (or on) the surfaces meeting there. Over a silhouette this spreads the
// near surface's colour a part of a pixel onto what lies behind, as coverage would; edges
// that are no silhouette, sharp fold or visible rim collapse to nothing. Instanced like
// mesh.vert, and lit the same way.
precision highp float;

layout(location = 0) in vec4 aCorner;   // position, side
layout(location = 1) in vec4 aOther;    // other end, 1 at the first end and -1 at the second
layout(location = 2) in vec4 aNormalA;  // normal, 1 for a rim
layout(location = 7) in vec4 aNormalB;  // normal, 1 where folds are softened
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProjection;
uniform vec2 uScreen;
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
out float vSide;

// Half the band, in pixels.
const float HALF_WIDTH = 1.0;
// Folds sharper than this (cos of the angle between the faces' normals) are smoothed too.
const float FOLD = 0.9;

// As in mesh.vert.
vec3 Lit(vec3 n, vec3 toEye) {
    float facing = dot(n, uToLight);
    float diffuse = clamp(facing * 0.75 + 0.25, 0.0, 1.0);
    vec3 lit = uColor.rgb * (uAmbient + uLightColor * diffuse);
    float h = max(dot(n, normalize(uToLight + toEye)), 0.0);
    float highlight = facing > 0.0 ? h / (uShininess - uShininess * h + h) : 0.0;
    lit += uLightColor * (uSpecular * highlight);
    return mix(lit, uColor.rgb, uUnlit) + uEmission;
}

void main() {
    mat4 model = mat4(vec4(aModel0.xyz, 0.0), vec4(aModel1.xyz, 0.0), vec4(aModel2.xyz, 0.0),
                      vec4(aModel3.xyz, 1.0));
    vec3 inverseScale = vec3(aModel0.w, aModel1.w, aModel2.w);
    vec4 world = model * vec4(aCorner.xyz, 1.0);
    vec4 otherWorld = model * vec4(aOther.xyz, 1.0);
    vec3 na = normalize(mat3(model) * (aNormalA.xyz * inverseScale));
    vec3 nb = normalize(mat3(model) * (aNormalB.xyz * inverseScale));
    // Decided at the middle, so that all four corners agree.
    vec3 toEye = uCameraPosition - 0.5 * (world.xyz + otherWorld.xyz);
    bool frontA = dot(na, toEye) > 0.0;
    bool frontB = dot(nb, toEye) > 0.0;
    bool rim = aNormalA.w > 0.5;
    bool fold = aNormalB.w > 0.5 && frontA && frontB && dot(na, nb) < FOLD;
    bool shown = rim ? frontA : (frontA != frontB || fold);

    vec4 clip = uViewProjection * world;
    vec4 otherClip = uViewProjection * otherWorld;
    if (!shown || clip.w <= 0.0 || otherClip.w <= 0.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        vColor = vec4(0.0);
        vSide = 0.0;
        return;
    }
    vec2 pixels = clip.xy / clip.w * 0.5 * uScreen;
    vec2 otherPixels = otherClip.xy / otherClip.w * 0.5 * uScreen;
    vec2 along = (otherPixels - pixels) * aOther.w;
    float length = max(length(along), 1e-4);
    along /= length;
    vec2 across = vec2(-along.y, along.x);
    // A little past each end, so that corners close.
    vec2 offset = across * (aCorner.w * HALF_WIDTH) - along * (aOther.w * 0.5 * HALF_WIDTH);
    clip.xy += offset * 2.0 / uScreen * clip.w;
    gl_Position = clip;
    vSide = aCorner.w * HALF_WIDTH;

    // A fold takes the mean of its two faces' colours; a silhouette its near face's.
    vec3 eye = normalize(uCameraPosition - world.xyz);
    vec3 colour = frontA && frontB && !rim ? 0.5 * (Lit(na, eye) + Lit(nb, eye))
                                           : Lit(frontA ? na : nb, eye);
    vColor = vec4(colour, uColor.a);
}
