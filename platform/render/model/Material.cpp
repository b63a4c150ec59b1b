/*
 * Looks a colour up without inserting, so unset names stay absent.
 */
#include "platform/render/model/Material.h"

namespace fx {

Color Material::GetColor(const std::string& prop) const {
    auto it = colors_.find(prop);
    return it == colors_.end() ? Color{} : it->second;
}

} // namespace fx
