/*
 * Fits the world box by placing each of the eight model-space corners in turn. The first placed
 * corner seeds min and max, and every later corner widens them component by component.
 */
#include "scene/WorldBox.h"

#include <algorithm>

WorldBox PlaceModelBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& position, const Vector3& scale,
                       float degrees)
{
    WorldBox box{boxMin, boxMax};
    if (boxMin.x > boxMax.x || boxMin.y > boxMax.y || boxMin.z > boxMax.z)
        return box;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner choose max for x, y and z; corner 5 (binary 101) is (max.x,
        // min.y, max.z).
        Vector3 p(corner & 1 ? boxMax.x : boxMin.x, corner & 2 ? boxMax.y : boxMin.y,
                  corner & 4 ? boxMax.z : boxMin.z);
        p = Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z).RotateY(degrees) + position;
        if (corner == 0) {
            box.min = box.max = p;
            continue;
        }
        box.min = Vector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
        box.max = Vector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
    }
    return box;
}
