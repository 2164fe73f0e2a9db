/*
 * Checks the two steps of reading an uploaded form: taking the boundary from the content type,
 * then splitting the body at it into named parts. Both steps give an empty result for input that
 * does not fit.
 */
#include "server/MultipartForm.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(MultipartForm, FindsTheBoundaryOfAFormContentTypeOnly) {
    // Type and parameter names match in any letter case, quotes around the value are removed, and
    // other parameters may come first. An empty boundary counts as none.
    const struct {
        const char* contentType;
        const char* boundary; // nullptr: none
    } cases[] = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data;boundary=\"a b\"", "a b"},
        {"multipart/form-data; charset=utf-8; boundary=x-1", "x-1"},
        {"multipart/mixed; boundary=abc", nullptr},
        {"application/json", nullptr},
        {"multipart/form-data", nullptr},
        {"multipart/form-data; boundary=", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = MultipartForm::boundary(c.contentType);
        if (c.boundary == nullptr) {
            EXPECT_FALSE(found) << c.contentType;
        } else {
            ASSERT_TRUE(found) << c.contentType;
            EXPECT_EQ(*found, c.boundary) << c.contentType;
        }
    }
}

TEST(MultipartForm, ReadsEachPartOrRefusesTheWholeBody) {
    // Text before the first delimiter is dropped. The line break before a delimiter belongs to the
    // delimiter, so the first content is "Tune" without one.
    const std::string form = "preamble\r\n--B\r\n"
                             "content-disposition: form-data; name=\"title\"\r\n\r\n"
                             "Tune\r\n--B\r\n"
                             "Content-Disposition: form-data; name=\"musicFile\"; "
                             "filename=\"a.msc\"\r\nContent-Type: application/json\r\n\r\n"
                             "{\"notes\": []}\r\n--B--\r\n";
    const auto parts = MultipartForm::parts(form, "B");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "title");
    EXPECT_EQ((*parts)[0].filename, "");
    EXPECT_EQ((*parts)[0].content, "Tune");
    EXPECT_EQ((*parts)[1].name, "musicFile");
    EXPECT_EQ((*parts)[1].filename, "a.msc");
    EXPECT_EQ((*parts)[1].content, "{\"notes\": []}");

    // One fault spoils the whole body: a missing end, a wrong or absent disposition, unfinished
    // headers, no delimiter, or text stuck to one.
    const char* broken[] = {
        "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno closing delimiter",
        "--B\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--B--",
        "--B\r\nX-Other: 1\r\n\r\nx\r\n--B--",
        "--B\r\nContent-Disposition: form-data; name=\"a\"",
        "no delimiter at all",
        "--Bjunk",
    };
    for (const char* body : broken) {
        EXPECT_FALSE(MultipartForm::parts(body, "B")) << body;
    }
}

} // namespace
} // namespace ks
