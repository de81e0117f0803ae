/*
 * Builds the whole row of guide circles once and afterwards only toggles and recolours them, so a
 * drag creates no objects. OnCreate copies the template under this component's transform and keeps
 * a handle to each copy's renderer in creation order. ChangeLength relies on that order: it shows
 * the front of the list and hides the rest, so the row grows outward from its first circle.
 */
#include "play/Aim.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace rv {

void Aim::Load(FieldReader& reader) {
    reader.Read("minCirclesCount", minCirclesCount);
    reader.Read("maxCirclesCount", maxCirclesCount);
    reader.Read("zDistanceBetweenCircles", zDistanceBetweenCircles);
    reader.Read("firstZDistance", firstZDistance);
    reader.Read("beginScale", beginScale);
    reader.Read("scaleCoefficient", scaleCoefficient);
    reader.ReadCopiedOnCreate("circleTemplate", circleTemplate);
    reader.Read("xEulerAngle", xEulerAngle);
    reader.Read("normalColor", normalColor);
    reader.Read("maxForceColor", maxForceColor);
}

void Aim::OnCreate() {
    allCircles_.clear();
    float scale = beginScale;
    for (int i = 0; i < maxCirclesCount; ++i) {
        GameObject* copy = GetScene().Copy(circleTemplate, &GetTransform());
        if (copy != nullptr) {
            Transform& t = copy->transform;
            t.SetLocalPosition({0, 0, firstZDistance + float(i) * zDistanceBetweenCircles});
            t.SetLocalScale({scale, scale, scale});
            t.SetLocalEulerAngles({xEulerAngle, 0, 0});
            // The mesh may sit on a child, so that it can be offset from the guide's line.
            MeshRenderer* circle = copy->GetComponentInChildren<MeshRenderer>(true);
            if (circle != nullptr) {
                // Gives the circle a material of its own, so the colour ChangeLength writes does
                // not spread through a shared one.
                circle->MakeMaterialUnique();
                // The cue may hide the guide before it exists, so circles start hidden.
                circle->Object().SetActive(false);
            }
            // A copy without a renderer still takes a slot, as a null handle, so later indices
            // keep matching their places along the guide.
            allCircles_.emplace_back(circle);
        }
        // With beginScale 1 and scaleCoefficient 0.5 the scales run 1, 0.5, 0.25.
        scale *= scaleCoefficient;
    }
    created_ = true;
}

int Aim::ShownCount() const {
    int shown = 0;
    for (const Handle<MeshRenderer>& circle : allCircles_) {
        if (MeshRenderer* c = circle.Get(); c && c->Object().ActiveSelf()) {
            ++shown;
        }
    }
    return shown;
}

void Aim::ChangeLength(float coefficient) {
    float c = Clamp01(coefficient);
    // The cast drops the fraction: with counts 3 and 10, a coefficient of 0.5 gives 6.5 and shows
    // 6 circles.
    int count = int(float(minCirclesCount) + float(maxCirclesCount - minCirclesCount) * c);
    Rgba color{Lerp(normalColor.r, maxForceColor.r, c), Lerp(normalColor.g, maxForceColor.g, c),
               Lerp(normalColor.b, maxForceColor.b, c), Lerp(normalColor.a, maxForceColor.a, c)};
    for (size_t i = 0; i < allCircles_.size(); ++i) {
        MeshRenderer* circle = allCircles_[i].Get();
        if (circle == nullptr) {
            continue;
        }
        bool shown = int(i) < count;
        circle->Object().SetActive(shown);
        // Hidden circles keep their old colour; the call that shows them again also repaints them.
        if (shown && circle->material) {
            circle->material->color = color;
        }
    }
}

void Aim::DisableAim() {
    if (!created_) {
        return;
    }
    for (const Handle<MeshRenderer>& circle : allCircles_) {
        if (MeshRenderer* c = circle.Get()) {
            c->Object().SetActive(false);
        }
    }
}

} // namespace rv
