/*
 * Collects vertices, indices and draw commands in a caller's UiDrawList, which the constructor
 * empties. SetImage only records the picture and closes the current command; the next AddTriangle
 * opens a new one, so a picture set but never drawn with leaves no empty command.
 */
#include "platform/ui/UiPainter.h"

namespace rv {

UiPainter::UiPainter(UiDrawList& list, double unscaledSeconds)
    : list_(list), time_(unscaledSeconds) {
    list_.Clear();
}

void UiPainter::SetImage(const std::shared_ptr<const Image>& image, bool alphaOnly) {
    // Setting the same picture again keeps the run going, so neighbouring shapes share one
    // command.
    if (commandOpen_ && image == image_ && alphaOnly == alphaOnly_) {
        return;
    }
    image_ = image;
    alphaOnly_ = alphaOnly;
    commandOpen_ = false;
}

uint32_t UiPainter::AddVertex(Vec2 position, Vec2 uv, Rgba color) {
    list_.vertices.push_back({position, uv, color});
    // The index counts from the start of the whole list, not of the command, so vertices may be
    // added before their command opens.
    return uint32_t(list_.vertices.size() - 1);
}

void UiPainter::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    if (!commandOpen_) {
        UiDrawCommand command;
        command.image = image_;
        command.alphaOnlyTexture = alphaOnly_;
        command.firstIndex = uint32_t(list_.indices.size());
        list_.commands.push_back(std::move(command));
        commandOpen_ = true;
    }
    list_.indices.push_back(a);
    list_.indices.push_back(b);
    list_.indices.push_back(c);
    list_.commands.back().indexCount += 3;
}

void UiPainter::AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Rgba color) {
    uint32_t a = AddVertex(min, uvMin, color);
    uint32_t b = AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
    uint32_t c = AddVertex(max, uvMax, color);
    uint32_t d = AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

} // namespace rv
