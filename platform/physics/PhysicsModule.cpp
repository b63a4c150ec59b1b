// The physics components' part in the engine: how content makes a rigid body and a collider, and
// which kinds the physics world mirrors. The rigid body registers first: the content reads it
// before the collider, so the world first meets an object with both as the body it is.
#include "platform/core/ComponentTypes.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace fx {

namespace {

// "rigidbody": {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation"}
void ReadRigidbody(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& r = o.Add<Rigidbody>();
    const std::string at = "rigidbody.";
    in.Read(j, "mass", r.mass, at);
    in.Read(j, "drag", r.drag, at);
    in.Read(j, "angularDrag", r.angularDrag, at);
    in.Read(j, "useGravity", r.useGravity, at);
    in.Read(j, "isKinematic", r.isKinematic, at);
    in.Read(j, "freezeRotation", r.freezeRotation, at);
}

// "collider": {"shape": "box" or "sphere", "center": [x, y, z], "size": [x, y, z], "radius",
//              "isTrigger", "friction"}
void ReadCollider(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& c = o.Add<Collider>();
    const std::string at = "collider.";
    enum { kShape, kCenter, kSize, kRadius, kTrigger, kFriction };
    const auto member =
        ContentReader::Members<6>(j, {"shape", "center", "size", "radius", "isTrigger", "friction"});
    std::string shape = "box";
    in.ReadAt(member[kShape], "shape", shape, at);
    if (shape == "box")
        c.shape = ColliderShape::Box;
    else if (shape == "sphere")
        c.shape = ColliderShape::Sphere;
    else
        in.Error("unknown collider shape \"" + shape + "\"");
    float v[3];
    const std::pair<const char*, Vec3*> vectors[] = {{"center", &c.center}, {"size", &c.size}};
    for (int k = 0; k < 2; ++k)
        if (const ContentJson* value = member[kCenter + k]) {
            if (ContentReader::ReadVec(*value, v, 3))
                *vectors[k].second = Vec3(v[0], v[1], v[2]);
            else
                in.Error(at + vectors[k].first + " must be [x, y, z]");
        }
    in.ReadAt(member[kRadius], "radius", c.radius, at);
    in.ReadAt(member[kTrigger], "isTrigger", c.isTrigger, at);
    in.ReadAt(member[kFriction], "friction", c.friction, at);
}

} // namespace

std::vector<ComponentKind> PhysicsWorld::Kinds() const {
    return {Rigidbody::Kind(), Collider::Kind()};
}

void RegisterPhysicsModule() {
    ComponentType body;
    body.name = "rigidbody";
    body.members = {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation", "comment"};
    body.read = ReadRigidbody;
    ComponentTypes::Register<Rigidbody>(std::move(body));
    ComponentType shape;
    shape.name = "collider";
    shape.members = {"shape", "center", "size", "radius", "isTrigger", "friction", "comment"};
    shape.read = ReadCollider;
    ComponentTypes::Register<Collider>(std::move(shape));
}

} // namespace fx
