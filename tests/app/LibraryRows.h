#pragma once

#include "platform/Object.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks::test {

// The rows of the library screen's list, in order, read through the list
// that makes objects only for the rows in view.
class LibraryRows {
public:
    explicit LibraryRows(Object& root) : list_(*root.find("content")->getComponent<ScrollList>()) {}

    std::size_t count() const { return list_.source() ? list_.source()->rowCount() : 0; }
    // A row's object, for reading it now.
    Object& look(std::size_t row) { return list_.rowObject(row); }
    // A row's object, scrolled into view for a press.
    Object& show(std::size_t row) { return list_.reveal(row); }
    std::string label(std::size_t row) {
        return look(row).find("nameText")->getComponent<Text>()->text;
    }
    // Headers included.
    std::vector<std::string> labels() {
        std::vector<std::string> found;
        for (std::size_t row = 0; row < count(); ++row) {
            found.push_back(label(row));
        }
        return found;
    }
    // The row of the k-th piece (headers not counted).
    std::size_t piece(std::size_t k) {
        for (std::size_t row = 0; row < count(); ++row) {
            if (look(row).name() == "UIServerMusicItem" && k-- == 0) {
                return row;
            }
        }
        throw std::out_of_range("no piece " + std::to_string(k));
    }
    std::size_t withLabel(const std::string& text) {
        for (std::size_t row = 0; row < count(); ++row) {
            if (label(row) == text) {
                return row;
            }
        }
        throw std::out_of_range("no row " + text);
    }

private:
    ScrollList& list_;
};

} // namespace ks::test
