#include "library/ServerDataParser.h"

#include "data/JsonMembers.h"
#include "platform/JsonDepth.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <utility>

namespace ks {

namespace {

using Json = nlohmann::json;

std::string memberProblem(const std::string& place, const char* problem) {
    return "member \"" + place + "\" " + problem;
}

std::string packagePlace(std::size_t package) {
    return "packages[" + std::to_string(package) + "]";
}

std::string entryPlace(std::size_t package, std::size_t entry) {
    return packagePlace(package) + ".musics[" + std::to_string(entry) + "]";
}

// What a value is, as far as the catalogue's rules tell values apart.
enum class Kind { null, string, number, other, object, array };

// The entry members the library reads, in the order they are checked: the
// first wrong one names the skipped entry.
enum Member { id, author, name, url, isTest, memberCount };
constexpr std::array<const char*, memberCount> memberNames = {"id", "author", "name", "url",
                                                              "isTest"};

// Reads the catalogue as the parser streams it, entry by entry, with no tree
// of the whole text. A member given twice counts with its later value, as it
// would in a tree. The error lines wait for the end of the text: a text that
// turns out to be no catalogue logs none of them.
class CatalogueBuilder final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return value(Kind::null); }
    bool boolean(bool) override { return value(Kind::other); }
    bool number_integer(number_integer_t number) override { return numeric(double(number)); }
    bool number_unsigned(number_unsigned_t number) override { return numeric(double(number)); }
    bool number_float(number_float_t number, const string_t&) override { return numeric(number); }
    bool string(string_t& text) override {
        text_ = &text;
        return value(Kind::string);
    }
    bool binary(binary_t&) override { return value(Kind::other); }
    bool start_object(std::size_t) override { return open(Kind::object); }
    bool start_array(std::size_t) override { return open(Kind::array); }
    bool key(string_t& name) override {
        if (skipped_ == 0) {
            key_.assign(name);
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& error) override {
        invalid_ = error.what();
        return false;
    }

    // The catalogue read, its error lines logged; throws CatalogueError for a
    // text that is no catalogue.
    ServerData take() {
        if (invalid_) {
            throw CatalogueError("catalogue: not valid JSON: " + *invalid_);
        }
        if (notObject_) {
            throw CatalogueError("catalogue: not a JSON object");
        }
        if (packagesWrong_) {
            throw CatalogueError("catalogue: " + memberProblem("packages", "must be an array"));
        }
        for (const std::string& line : lines_) {
            Log::error(line);
        }
        return std::move(data_);
    }

private:
    // Where the next value goes.
    enum class Place { document, root, packages, package, musics, entry, end };

    bool numeric(double number) {
        number_ = number;
        return value(Kind::number);
    }

    bool open(Kind kind) {
        if (skipped_ > 0) {
            ++skipped_;
            return true;
        }
        return value(kind);
    }

    bool close() {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        switch (place_) {
        case Place::entry:
            endEntry();
            place_ = Place::musics;
            break;
        case Place::musics:
            place_ = Place::package;
            break;
        case Place::package:
            endPackage();
            place_ = Place::packages;
            break;
        case Place::packages:
            place_ = Place::root;
            break;
        default:
            place_ = Place::end;
        }
        return true;
    }

    // A value at the current place; an object or array nothing descends into
    // is passed over whole.
    bool value(Kind kind) {
        if (skipped_ > 0) {
            return true;
        }
        bool entered = false;
        switch (place_) {
        case Place::document:
            entered = document(kind);
            break;
        case Place::root:
            entered = rootMember(kind);
            break;
        case Place::packages:
            entered = package(kind);
            break;
        case Place::package:
            entered = packageMember(kind);
            break;
        case Place::musics:
            entered = entry(kind);
            break;
        case Place::entry:
            entryMember(kind);
            break;
        case Place::end:
            break;
        }
        if (!entered && (kind == Kind::object || kind == Kind::array)) {
            skipped_ = 1;
        }
        return true;
    }

    bool document(Kind kind) {
        if (kind != Kind::object) {
            notObject_ = true;
            return false;
        }
        place_ = Place::root;
        return true;
    }

    bool rootMember(Kind kind) {
        if (key_ != "packages") {
            return false;
        }
        data_.packages.clear();
        lines_.clear();
        packagesWrong_ = kind != Kind::array && kind != Kind::null;
        if (kind != Kind::array) {
            return false;
        }
        place_ = Place::packages;
        return true;
    }

    // A package that is not one stays in its place, empty, so that the first
    // package is still the first.
    bool package(Kind kind) {
        data_.packages.emplace_back();
        if (kind != Kind::object) {
            lines_.push_back(
                "Catalogue package read as empty: " +
                memberProblem(packagePlace(data_.packages.size() - 1), "must be an object"));
            return false;
        }
        packageLines_.clear();
        musicsWrong_ = false;
        place_ = Place::package;
        return true;
    }

    bool packageMember(Kind kind) {
        ServerMusicPackage& package = data_.packages.back();
        if (key_ == "id") {
            carry(kind, package.id);
        } else if (key_ == "name") {
            carry(kind, package.name);
        } else if (key_ == "musics") {
            package.musics.clear();
            packageLines_.clear();
            musicsWrong_ = kind != Kind::array && kind != Kind::null;
            if (kind == Kind::array) {
                entries_ = 0;
                place_ = Place::musics;
                return true;
            }
        }
        return false;
    }

    void endPackage() {
        if (musicsWrong_) {
            lines_.push_back("Catalogue package read as empty: " +
                             memberProblem(packagePlace(data_.packages.size() - 1) + ".musics",
                                           "must be an array"));
        }
        lines_.insert(lines_.end(), std::make_move_iterator(packageLines_.begin()),
                      std::make_move_iterator(packageLines_.end()));
        packageLines_.clear();
    }

    bool entry(Kind kind) {
        const std::size_t index = entries_++;
        if (kind != Kind::object) {
            skipEntry(
                memberProblem(entryPlace(data_.packages.size() - 1, index), "must be an object"));
            return false;
        }
        music_ = ServerMusic{};
        problems_.fill(nullptr);
        place_ = Place::entry;
        return true;
    }

    void entryMember(Kind kind) {
        if (key_ == "isfree") {
            carry(kind, music_.isfree);
            return;
        }
        for (int member = 0; member < memberCount; ++member) {
            if (key_ == memberNames[member]) {
                problems_[member] = member == isTest ? readInteger(kind, music_.isTest)
                                                     : readString(kind, field(Member(member)));
                return;
            }
        }
    }

    void endEntry() {
        const std::size_t index = entries_ - 1;
        for (int member = 0; member < memberCount; ++member) {
            if (problems_[member]) {
                skipEntry(memberProblem(entryPlace(data_.packages.size() - 1, index) + "." +
                                            memberNames[member],
                                        problems_[member]));
                return;
            }
        }
        data_.packages.back().musics.push_back(std::move(music_));
    }

    void skipEntry(const std::string& problem) {
        packageLines_.push_back("Catalogue entry skipped: " + problem);
    }

    std::string& field(Member member) {
        switch (member) {
        case id:
            return music_.id;
        case author:
            return music_.author;
        case name:
            return music_.name;
        default:
            return music_.url;
        }
    }

    // A member the library reads: an absent or null one leaves its field empty.
    const char* readString(Kind kind, std::string& field) {
        carry(kind, field);
        return kind == Kind::string || kind == Kind::null ? nullptr : "must be a string";
    }

    const char* readInteger(Kind kind, std::int32_t& field) {
        field = 0;
        if (kind == Kind::number) {
            return JsonMembers::readInt32(number_, field);
        }
        return kind == Kind::null ? nullptr : "must be an integer";
    }

    // A member nothing interprets: taken when it is a text, else left empty.
    void carry(Kind kind, std::string& field) {
        field.clear();
        if (kind == Kind::string) {
            field.assign(*text_);
        }
    }

    ServerData data_;
    Place place_ = Place::document;
    // The depth inside a value passed over; 0 when none is.
    int skipped_ = 0;
    string_t key_;
    string_t* text_ = nullptr;
    double number_ = 0.0;
    // The entries seen in the current package's musics, wrong ones included.
    std::size_t entries_ = 0;
    ServerMusic music_;
    std::array<const char*, memberCount> problems_{};
    bool musicsWrong_ = false;
    // The current package's entry lines, dropped should its musics come again.
    std::vector<std::string> packageLines_;
    // The error lines of the packages read, in catalogue order.
    std::vector<std::string> lines_;
    std::optional<std::string> invalid_;
    bool notObject_ = false;
    bool packagesWrong_ = false;
};

} // namespace

ServerData ServerDataParser::parse(const std::string& text) {
    if (!JsonDepth::withinLimit(text)) {
        throw CatalogueError("catalogue: nested deeper than " + std::to_string(JsonDepth::limit) +
                             " levels");
    }
    CatalogueBuilder builder;
    Json::sax_parse(text, &builder);
    return builder.take();
}

} // namespace ks
