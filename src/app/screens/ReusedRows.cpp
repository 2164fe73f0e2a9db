/*
 * Takes the parent's children as the pool of rows, so the parent must hold nothing else and make
 * must add its row there.
 */
#include "app/screens/ReusedRows.h"

#include "platform/Object.h"

namespace ks {

std::vector<Object*> ReusedRows::show(Object& parent, std::size_t count, const Make& make) {
    std::vector<Object*> rows;
    for (const auto& child : parent.children()) {
        rows.push_back(child.get());
    }
    while (rows.size() < count) {
        rows.push_back(&make(rows.size()));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->setActive(i < count);
    }
    rows.resize(count);
    return rows;
}

} // namespace ks
