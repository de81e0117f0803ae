#pragma once
// Every mesh the scene draws, made once per distinct shape and shared by all renderers that
// ask for the same one, so that draws batch by mesh.

#include "platform/render/Mesh.h"

#include <map>
#include <memory>
#include <vector>

namespace rv {

class MeshLibrary {
public:
    enum class Shape { Box, Sphere, Cylinder, Quad, Ring, Plate };

    // The mesh of this shape and these numbers; `make` builds it on the first request.
    template <class Make>
    std::shared_ptr<const Mesh> Get(Shape shape, std::vector<float> numbers, Make make) {
        Key key{shape, std::move(numbers)};
        auto it = meshes_.find(key);
        if (it != meshes_.end()) {
            return it->second;
        }
        auto mesh = std::make_shared<Mesh>();
        mesh->id = uint32_t(meshes_.size() + 1);
        mesh->data = make();
        // A plate's outline meets the next piece, where its side walls are hidden: a softened
        // fold there would draw a seam.
        mesh->smoothFolds = shape != Shape::Plate;
        for (Vec3 p : mesh->data.positions) {
            mesh->bounds.Encapsulate(p);
        }
        meshes_.emplace(std::move(key), mesh);
        return mesh;
    }
    size_t Count() const { return meshes_.size(); }

private:
    struct Key {
        Shape shape;
        std::vector<float> numbers;
        bool operator<(const Key& o) const {
            return shape != o.shape ? shape < o.shape : numbers < o.numbers;
        }
    };
    std::map<Key, std::shared_ptr<const Mesh>> meshes_;
};

} // namespace rv
