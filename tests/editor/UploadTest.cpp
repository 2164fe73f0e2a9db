/*
 * Runs the editor's upload through the curl transport against an HTTP server in the same process,
 * and checks both what the server got and what the screen shows. A test starts a server with a
 * fixed answer status, opens the scene on its base address, taps the export button and runs frames
 * until the dialog appears. Requests are handled on other threads than the test's, so the recorded
 * forms and the hold flag share one mutex.
 */
#include "editor/EditorScene.h"
#include "platform/curl/CurlWeb.h"
#include "platform/curl/HttpTestServer.h"
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace ks {
namespace {

using namespace std::chrono_literals;

// The upload server: records each form it receives and answers with the
// status given; while held, it keeps its answer back.
class UploadServer {
public:
    struct Form {
        std::string contentType;
        std::string field;
        std::string fileName;
        std::string fileType;
        std::string content;
        // Counts all file parts, while the fields above describe the first one.
        std::size_t files = 0;
    };

    explicit UploadServer(int status)
        : server_([this, status](httplib::Server& server) {
              // One request a connection: stopping does not wait for an idle one.
              server.set_keep_alive_max_count(1);
              server.Post("/test.php", [this, status](const httplib::Request& request,
                                                      httplib::Response& response) {
                  // Recorded before the wait, so a test can see that a held request has arrived.
                  // record() locks the mutex itself and must return before the lock below, as
                  // std::mutex is not recursive.
                  record(request);
                  std::unique_lock lock(mutex_);
                  // The predicate lets a request through at once when nothing is held, and covers
                  // spurious wakeups.
                  released_.wait(lock, [this] { return !held_; });
                  response.status = status;
                  response.set_content("ignored", "text/plain");
              });
          }) {}
    // Frees a handler that is still held; otherwise stopping the server, which follows as the
    // members go, could wait for it without end.
    ~UploadServer() { release(); }

    std::string base() const { return server_.url(""); }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    std::vector<Form> forms() {
        std::lock_guard lock(mutex_);
        return forms_;
    }

private:
    void record(const httplib::Request& request) {
        Form form;
        form.contentType = request.get_header_value("Content-Type");
        form.files = request.files.size();
        if (const auto file = request.files.begin(); file != request.files.end()) {
            form.field = file->first;
            form.fileName = file->second.filename;
            form.fileType = file->second.content_type;
            form.content = file->second.content;
        }
        std::lock_guard lock(mutex_);
        forms_.push_back(form);
    }

    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<Form> forms_;
    // Last: it stops serving before the state above goes.
    test::HttpTestServer server_;
};

// Short limits, so a transfer that gets no answer ends in an error after 5 seconds at the latest.
std::shared_ptr<Web> curl() {
    CurlWebOptions options;
    options.connectTimeout = 2s;
    options.totalTimeout = 5s;
    return std::make_shared<CurlWeb>(options);
}

// The piece as the editor holds it after its start: a repeat gives note 4 a skip.
MusicData piece() {
    MusicData music = test::EditorScene::piece(8);
    // Notes 4-6 take the names of notes 0-2, which makes the repeat.
    for (int i : {4, 5, 6}) {
        music.notes[i].name = music.notes[i - 4].name;
    }
    return music;
}

class UploadTest : public ::testing::Test {
protected:
    // emplace destroys an earlier scene first, so a test can call this again for another server.
    // The transport is set before the piece is opened.
    void openWith(const std::string& base) {
        scene.emplace(base);
        scene->headless.engine().setWeb(curl());
        scene->open(piece());
        expectedJson = FileParser::musicToJson(analysed());
    }
    // The skip is set by hand, so comparing with expectedJson also fails when the editor's own
    // analysis finds a different one.
    static MusicData analysed() {
        MusicData music = piece();
        music.notes[4].skip = 2;
        return music;
    }
    std::string exportText() {
        return scene->named("exportText").getComponent<InputField>()->text();
    }
    bool uploaded() {
        return scene->runUntil([this] { return scene->visible("exportDialog"); });
    }

    // Optional because the base address is known only once the test body has started its server.
    std::optional<test::EditorScene> scene;
    std::string expectedJson;
};

TEST_F(UploadTest, TheServerReceivesThePieceAsTheFilePartOfAForm) {
    UploadServer server(201);
    openWith(server.base());
    scene->tap("actionExportXml");
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(exportText(), "upload DONE. \n" + expectedJson);

    const std::vector<UploadServer::Form> forms = server.forms();
    ASSERT_EQ(forms.size(), 1u);
    // rfind from position 0 can match nowhere but at the start, so this tests the prefix and
    // leaves the boundary's value open.
    EXPECT_EQ(forms[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(forms[0].files, 1u);
    EXPECT_EQ(forms[0].field, "musicFile");
    EXPECT_EQ(forms[0].fileName, "musicFile");
    EXPECT_EQ(forms[0].fileType, "application/octet-stream");
    // UTF-8 without a byte-order mark, indented, and the skip the analysis found.
    EXPECT_EQ(forms[0].content, expectedJson);
    EXPECT_EQ(forms[0].content.substr(0, 2), "{\n");
    scene->tap("actionCloseExportDialog");
    EXPECT_FALSE(scene->visible("exportDialog"));
}

TEST_F(UploadTest, AServerErrorAndARefusedConnectionAreShownWithThePiece) {
    UploadServer server(500);
    openWith(server.base());
    scene->tap("actionExportXml");
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(exportText(), "upload FAILED  HTTP 500 Internal Server Error. \n" + expectedJson);

    std::string closed;
    {
        // Starting a server and letting it go yields an address where nothing listens any more, so
        // the connection is refused.
        UploadServer gone(201);
        closed = gone.base();
    }
    openWith(closed);
    scene->tap("actionExportXml");
    ASSERT_TRUE(uploaded());
    const std::string text = exportText();
    const std::string prefix = "upload FAILED  ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    // The wording of the transfer error is not fixed here, so the text is split at the three
    // characters that end the message; the JSON starts right after them.
    const std::size_t end = text.find(". \n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_GT(end, prefix.size()) << "the transfer's error text";
    EXPECT_EQ(text.substr(end + 3), expectedJson);
}

TEST_F(UploadTest, ASecondPressWhileOneIsInFlightStartsNone) {
    UploadServer server(201);
    server.hold();
    openWith(server.base());
    scene->tap("actionExportXml");
    // The form has arrived and its answer is held back, so the upload is certain to be in flight
    // when the second press comes.
    ASSERT_TRUE(scene->runUntil([&] { return server.forms().size() == 1; }));
    EXPECT_EQ(scene->text("actionExportXml/caption"), "Uploading\u2026");
    scene->tap("actionExportXml");
    scene->headless.frames(5);
    server.release();
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(scene->text("actionExportXml/caption"), "Upload");
    // More frames give a wrongly started second upload time to reach the server before the count.
    scene->headless.frames(10);
    EXPECT_EQ(server.forms().size(), 1u);

    // Free again: the next press uploads.
    scene->tap("actionCloseExportDialog");
    scene->tap("actionExportXml");
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(server.forms().size(), 2u);
}

// What the server took is no longer at risk: "< Library" leaves at once;
// after a refused upload it still asks.
TEST_F(UploadTest, OnlyAChangeTheServerTookLeavesWithoutAQuestion) {
    // Both statuses get their own server and scene. The changed skip is what could be lost, so the
    // 500 round must end on the question.
    for (const int status : {201, 500}) {
        SCOPED_TRACE(status);
        UploadServer server(status);
        openWith(server.base());
        scene->tap("actionIncreaseSkip");
        scene->tap("actionExportXml");
        ASSERT_TRUE(uploaded());
        scene->tap("actionCloseExportDialog");
        scene->tap("actionBackToMainScene");
        if (status == 201) {
            EXPECT_EQ(scene->headless.engine().screenName(), "ServerMusic");
        } else {
            EXPECT_TRUE(scene->visible("leaveDialog"));
        }
    }
}

} // namespace
} // namespace ks
