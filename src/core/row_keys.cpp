#include "row_keys.h"

#include "reference_lists.h"

namespace kl {

std::uint8_t listPosition(Field field, std::string_view text) {
    int position = -1;
    switch (field) {
        case Field::FishName: position = speciesIndex(text); break;
        case Field::Bait: position = baitIndex(text); break;
        case Field::Base: position = baseIndex(text); break;
        case Field::Location: position = locationNameIndex(text); break;
        default: break;
    }
    return position < 0 ? RowKeys::kNoEntry : static_cast<std::uint8_t>(position);
}

}  // namespace kl
